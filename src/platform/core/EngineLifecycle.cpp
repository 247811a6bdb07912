// Behaviour lifecycle: activation walks, the hooks and the lists they run from.
#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Input.h"
#include "platform/core/Log.h"

namespace engine {

// ---------------------------------------------------------------- lifecycle

void Engine::hierarchyChanged(GameObject& obj, bool wasActive) {
  // roots_ holds the transforms that have no parent. Both tests look before they change it, so a
  // repeated call neither drops nor doubles an entry.
  Transform* t = obj.transform_;
  auto it = std::find(roots_.begin(), roots_.end(), t);
  if (t->parent_ && it != roots_.end()) roots_.erase(it);
  if (!t->parent_ && it == roots_.end()) roots_.push_back(t);
  if (obj.dying_) return;
  // activeInHierarchy_ still reflects the old parent here, so the new state is worked out afresh.
  // A self-active object moved from a shown parent to a hidden one gives now = false against
  // wasActive = true, and its tree is deactivated.
  bool now = obj.activeSelf_ && (!t->parent_ || t->parent_->gameObject().activeInHierarchy_);
  if (now == wasActive) return;
  if (now)
    activateTree(obj);
  else
    deactivateTree(obj);
}

void Engine::setActive(GameObject& obj, bool active) {
  if (obj.activeSelf_ == active) return;
  obj.activeSelf_ = active;
  if (obj.dying_) return;
  Transform* p = obj.transform_->parent_;
  // Under a hidden parent only activeSelf_ changes; gather reads it when that parent is shown.
  if (p && !p->gameObject().activeInHierarchy_) return;
  if (active)
    activateTree(obj);
  else
    deactivateTree(obj);
}

// Walks take the subtree first and set its flags before any hook runs: a parent's hooks see its
// children as they will be, and a child that re-parents itself in its hook skips no sibling.
void Engine::gather(GameObject& obj, Walk walk) {
  if (walk == Walk::Activate) obj.activeInHierarchy_ = true;
  if (walk == Walk::Deactivate) obj.activeInHierarchy_ = false;
  walk_.push_back(&obj);
  for (Transform* c : obj.transform_->children_) {
    GameObject& g = c->gameObject();
    // A child with activeSelf_ off ends the descent, so its whole subtree stays asleep. The other
    // two walks follow what is already active.
    bool take = walk == Walk::Activate ? g.activeSelf_ && !g.activeInHierarchy_ && !g.dying_
                                       : g.activeInHierarchy_;
    if (take) gather(g, walk);
  }
}

void Engine::wakeGathered(size_t begin, size_t end) {
  // Indexed, because a hook may start another walk that grows walk_ and moves its storage.
  for (size_t i = begin; i < end; ++i) {
    // A hook may have hidden a later one again; it then stays asleep.
    GameObject& g = *walk_[i];
    for (size_t k = 0; k < g.components_.size() && g.activeInHierarchy_; ++k)
      if (auto* b = g.components_[k]->asBehaviour()) wakeBehaviour(*b);
  }
}

void Engine::activateTree(GameObject& obj) {
  // walk_ is shared as a stack by nested walks. If the outer one holds 5 entries, an inner one
  // starts at base 5 and cuts back to 5, leaving the outer range intact.
  const size_t base = walk_.size();
  gather(obj, Walk::Activate);
  // While building or cloning only the flags are set; wakeTree runs the hooks once the tree is
  // complete.
  if (!building_ && !cloning_) wakeGathered(base, walk_.size());
  walk_.resize(base);
}

void Engine::deactivateTree(GameObject& obj) {
  const size_t base = walk_.size();
  gather(obj, Walk::Deactivate);
  const size_t end = walk_.size();
  for (size_t i = base; i < end; ++i) {
    GameObject& g = *walk_[i];
    for (size_t k = 0; k < g.components_.size() && !g.activeInHierarchy_; ++k) {
      if (auto* b = g.components_[k]->asBehaviour()) {
        stopCoroutines(*b);
        // onDisable only answers an earlier onEnable, whereas coroutines stop even on a disabled
        // behaviour.
        if (b->enabledCalled_) disableBehaviour(*b);
      }
    }
  }
  walk_.resize(base);
}

void Engine::wakeTree(GameObject& obj) {
  if (!obj.activeInHierarchy_) return;
  const size_t base = walk_.size();
  gather(obj, Walk::Wake);
  wakeGathered(base, walk_.size());
  walk_.resize(base);
}

void Engine::wakeBehaviour(Behaviour& b) {
  if (b.destroyPending_) return;
  GameObject& g = *b.owner_;
  if (!b.awoken_) {
    // Set before the hook, so a wake from inside awake() can't run it twice.
    b.awoken_ = true;
    b.awake();
  }
  // Tested after awake(), which may have disabled the behaviour or hidden its object.
  if (b.enabled_ && !b.enabledCalled_ && g.activeInHierarchy_) enableBehaviour(b);
}

void Engine::enableBehaviour(Behaviour& b) {
  // The flag and lists are settled before onEnable(), so a behaviour that disables itself there is
  // properly taken out again.
  b.enabledCalled_ = true;
  addToLists(b);
  if (!b.started_ && !b.queuedStart_) {
    b.queuedStart_ = true;
    startQueue_.push_back(&b);
  }
  b.onEnable();
}

void Engine::disableBehaviour(Behaviour& b) {
  b.enabledCalled_ = false;
  removeFromLists(b);
  b.onDisable();
}

void Engine::setBehaviourEnabled(Behaviour& b, bool on) {
  if (b.enabled_ == on) return;
  b.enabled_ = on;
  if (building_ || cloning_ || !b.owner_->activeInHierarchy_) return;
  if (on)
    wakeBehaviour(b);
  else if (b.enabledCalled_)
    disableBehaviour(b);
}

void Engine::attached(Component& c) {
  if (building_ || cloning_ || !c.owner_->activeInHierarchy_) return;
  if (auto* b = c.asBehaviour()) wakeBehaviour(*b);
}

void Engine::addToLists(Behaviour& b) {
  static constexpr uint8_t bits[3] = {Behaviour::kFixed, Behaviour::kUpdate, Behaviour::kLate};
  for (int k = 0; k < 3; ++k) {
    if (!(b.hooks_ & bits[k]) || b.listIndex_[k] >= 0) continue;
    b.listIndex_[k] = static_cast<int>(lists_[k].size());
    lists_[k].push_back(&b);
  }
}

void Engine::removeFromLists(Behaviour& b) {
  for (int k = 0; k < 3; ++k) {
    if (b.listIndex_[k] < 0) continue;
    // The slot is emptied, not erased, so the other behaviours' listIndex_ values stay right.
    lists_[k][b.listIndex_[k]] = nullptr;
    b.listIndex_[k] = -1;
    // Holes are closed at the end of the frame; many shows and hides with no frame between (a
    // pool at work during a load) close them sooner, unless the list is being walked.
    if (++holes_[k] > 64 && holes_[k] * 2 > lists_[k].size() && walking_ != k) compactList(k);
  }
}

void Engine::compactList(int k) {
  auto& l = lists_[k];
  size_t w = 0;
  for (size_t r = 0; r < l.size(); ++r) {
    if (!l[r]) continue;
    l[w] = l[r];
    // Order is kept and each index follows its entry: [A, null, B] becomes [A, B], and B's index
    // goes from 2 to 1.
    l[w]->listIndex_[k] = static_cast<int>(w);
    ++w;
  }
  l.resize(w);
  holes_[k] = 0;
}

void Engine::compactLists() {
  for (int k = 0; k < 3; ++k)
    if (holes_[k]) compactList(k);
}

void Engine::forgetBehaviour(Behaviour& b) {
  removeFromLists(b);
  // Nulled in place, since runStarts may be walking the queue by index.
  if (b.queuedStart_) std::replace(startQueue_.begin(), startQueue_.end(), &b, (Behaviour*)nullptr);
  stopCoroutines(b);
}

Behaviour::~Behaviour() {
  if (Engine::hasCurrent()) Engine::current().forgetBehaviour(*this);
}

void Engine::runStarts() {
  // The size is read anew each pass, so behaviours enabled by a start() get theirs in this same
  // run.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Behaviour* b = startQueue_[i];
    if (!b) continue;
    startQueue_[i] = nullptr;
    b->queuedStart_ = false;
    // One disabled before its turn loses its place, but with queuedStart_ cleared the next enable
    // queues it again.
    if (b->started_ || !b->enabledCalled_) continue;
    b->started_ = true;
    b->start();
  }
  startQueue_.clear();
}

void Engine::runHook(int list, void (Behaviour::*hook)()) {
  auto& l = lists_[list];
  // Behaviours added by a hook wait for the next walk. walking_ holds off compaction in
  // removeFromLists, which could shrink the list below n.
  const size_t n = l.size();
  walking_ = list;
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = l[i];
    if (b && b->started_) (b->*hook)();
  }
  walking_ = -1;
}

}  // namespace engine
