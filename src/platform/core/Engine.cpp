#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Input.h"
#include "platform/core/Log.h"

namespace engine {
namespace {
Engine* g_current = nullptr;
constexpr int kFixedList = 0, kUpdateList = 1, kLateList = 2;
}  // namespace

Engine::Engine() : input_(std::make_unique<Input>()) {
  assert(!g_current && "one engine at a time");
  g_current = this;
}

Engine::~Engine() {
  while (!roots_.empty()) destroyNow(roots_.back()->gameObject());
  for (size_t i = 0; i < routines_.size(); ++i) freeRoutine(routines_[i]);
  routines_.clear();
  systems_.clear();
  while (!services_.empty()) services_.pop_back();
  g_current = nullptr;
}

Engine& Engine::current() {
  assert(g_current && "no engine");
  return *g_current;
}
bool Engine::hasCurrent() { return g_current != nullptr; }

// ---------------------------------------------------------------- objects

GameObject& Engine::createObject(std::string name, Transform* parent) {
  auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject& g = *obj;
  g.index_ = objects_.size();
  g.sceneHandle_ = sceneHandle_;
  objects_.push_back(std::move(obj));
  if (parent) {
    g.transform_->parent_ = parent;
    parent->children_.push_back(g.transform_);
    g.activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
  } else {
    roots_.push_back(g.transform_);
    g.activeInHierarchy_ = true;
  }
  return g;
}

void Engine::cloneTree(const GameObject& src, Transform* parent, detail::CloneContext& ctx,
                       std::vector<GameObject*>& made) {
  GameObject& g = createObject(src.name, parent);
  made.push_back(&g);
  g.tag = src.tag;
  g.layer = src.layer;
  g.activeSelf_ = src.activeSelf_;
  g.activeInHierarchy_ =
      src.activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  Transform& t = *g.transform_;
  t.localPosition_ = src.transform_->localPosition_;
  t.localRotation_ = src.transform_->localRotation_;
  t.localScale_ = src.transform_->localScale_;
  ctx.map[&src] = &g;
  ctx.map[src.transform_] = &t;
  for (auto& c : src.components_) {
    if (c.get() == src.transform_ || c->destroyPending_ || !c->cloner_) continue;
    std::unique_ptr<Component> copy = c->cloner_(*c);
    copy->cloner_ = c->cloner_;
    ctx.map[c.get()] = copy.get();
    copy->owner_ = &g;
    g.components_.push_back(std::move(copy));
  }
  for (Transform* child : src.transform_->children_)
    if (!child->gameObject().destroyPending_) cloneTree(child->gameObject(), &t, ctx, made);
}

GameObject& Engine::instantiate(const GameObject& original, Vec3 position, Quat rotation,
                                Transform* parent) {
  detail::CloneContext ctx;
  detail::CloneContext* outer = detail::g_cloneContext;
  detail::g_cloneContext = &ctx;
  std::vector<GameObject*> made;
  ++cloning_;
  cloneTree(original, parent, ctx, made);
  --cloning_;
  detail::g_cloneContext = outer;
  for (RefBase* r : ctx.refs) r->remap(ctx.map);
  GameObject& root = *made.front();
  root.name += "(Clone)";
  root.transform_->setPosition(position);
  root.transform_->setRotation(rotation);
  if (!building_ && root.activeInHierarchy_) wakeTree(root);
  return root;
}

GameObject& Engine::instantiate(const GameObject& original, Transform* parent) {
  const Transform& t = *original.transform_;
  if (parent) {
    // Keep the template's local pose under the new parent; the hooks of the copy already see
    // it, and the exact local values are put back after the round trip through world space.
    GameObject& g = instantiate(original, parent->transformPoint(t.localPosition_),
                                parent->rotation() * t.localRotation_, parent);
    g.transform_->setLocalPosition(t.localPosition_);
    g.transform_->setLocalRotation(t.localRotation_);
    return g;
  }
  return instantiate(original, t.position(), t.rotation(), nullptr);
}

void Engine::destroy(GameObject& obj, float delay) {
  if (delay > 0) {
    timedDestroys_.push_back({Ref<GameObject>(obj), time_.time + delay});
    return;
  }
  if (obj.destroyPending_) return;
  obj.destroyPending_ = true;
  destroyQueue_.push_back(Ref<GameObject>(obj));
}

void Engine::destroy(Component& c) {
  if (&c == c.owner_->transform_) {
    log::warning("Destroying a transform is not allowed; destroy its object instead.");
    return;
  }
  if (c.destroyPending_) return;
  c.destroyPending_ = true;
  componentDestroyQueue_.push_back(Ref<Component>(c));
}

void Engine::dontDestroyOnLoad(GameObject& obj) {
  Transform* root = obj.transform_->root();
  root->gameObject().dontDestroy_ = true;
}

GameObject* Engine::find(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (Transform* r : roots_) {
    GameObject& g = r->gameObject();
    if (g.destroyPending_ || g.name != head) continue;
    if (slash == std::string_view::npos) return &g;
    if (Transform* t = r->find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

int Engine::rootIndex(const GameObject& obj) const {
  auto it = std::find(roots_.begin(), roots_.end(), obj.transform_);
  return it == roots_.end() ? -1 : static_cast<int>(it - roots_.begin());
}

// ---------------------------------------------------------------- lifecycle

void Engine::hierarchyChanged(GameObject& obj, bool wasActive) {
  Transform* t = obj.transform_;
  auto it = std::find(roots_.begin(), roots_.end(), t);
  if (t->parent_ && it != roots_.end()) roots_.erase(it);
  if (!t->parent_ && it == roots_.end()) roots_.push_back(t);
  if (obj.dying_) return;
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
    bool take = walk == Walk::Activate ? g.activeSelf_ && !g.activeInHierarchy_ && !g.dying_
                                       : g.activeInHierarchy_;
    if (take) gather(g, walk);
  }
}

void Engine::wakeGathered(size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i) {
    // A hook may have hidden a later one again; it then stays asleep.
    GameObject& g = *walk_[i];
    for (size_t k = 0; k < g.components_.size() && g.activeInHierarchy_; ++k)
      if (auto* b = g.components_[k]->asBehaviour()) wakeBehaviour(*b);
  }
}

void Engine::activateTree(GameObject& obj) {
  const size_t base = walk_.size();
  gather(obj, Walk::Activate);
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
    b.awoken_ = true;
    b.awake();
  }
  if (b.enabled_ && !b.enabledCalled_ && g.activeInHierarchy_) enableBehaviour(b);
}

void Engine::enableBehaviour(Behaviour& b) {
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
  if (b.queuedStart_) std::replace(startQueue_.begin(), startQueue_.end(), &b, (Behaviour*)nullptr);
  stopCoroutines(b);
}

Behaviour::~Behaviour() {
  if (Engine::hasCurrent()) Engine::current().forgetBehaviour(*this);
}

void Engine::runStarts() {
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Behaviour* b = startQueue_[i];
    if (!b) continue;
    startQueue_[i] = nullptr;
    b->queuedStart_ = false;
    if (b->started_ || !b->enabledCalled_) continue;
    b->started_ = true;
    b->start();
  }
  startQueue_.clear();
}

void Engine::runHook(int list, void (Behaviour::*hook)()) {
  auto& l = lists_[list];
  const size_t n = l.size();
  walking_ = list;
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = l[i];
    if (b && b->started_) (b->*hook)();
  }
  walking_ = -1;
}

// ---------------------------------------------------------------- destroy

void Engine::destroyNow(GameObject& obj) {
  // The subtree goes whole: what it held when the teardown began (an object a hook moves out
  // has had its hooks and goes too) and whatever the hooks put under a dying object. Hooks run
  // for the whole of it while every part still exists, and again for each newcomer.
  std::vector<GameObject*> dying{&obj};
  obj.dying_ = true;
  size_t hooked = 0;
  for (;;) {
    for (size_t i = 0; i < dying.size(); ++i) {
      for (Transform* c : dying[i]->transform_->children_) {
        GameObject& g = c->gameObject();
        if (g.dying_) continue;
        g.dying_ = true;
        dying.push_back(&g);
      }
    }
    if (hooked == dying.size()) break;
    const size_t end = dying.size();
    for (size_t i = hooked; i < end; ++i) dying[i]->destroyPending_ = true;
    for (size_t i = hooked; i < end; ++i)
      if (dying[i]->activeInHierarchy_) deactivateTree(*dying[i]);
    for (size_t i = hooked; i < end; ++i) {
      GameObject& g = *dying[i];
      for (size_t k = 0; k < g.components_.size(); ++k) {
        if (auto* b = g.components_[k]->asBehaviour()) {
          stopCoroutines(*b);
          if (b->awoken_) {
            b->awoken_ = false;
            b->onDestroy();
          }
        }
      }
    }
    for (size_t i = hooked; i < end; ++i) {
      GameObject& g = *dying[i];
      for (size_t k = 0; k < g.components_.size(); ++k)
        forEachSystem([&](EngineSystem& s) { s.componentDestroyed(*g.components_[k]); });
    }
    hooked = end;
  }
  // Unlink each from wherever the hooks left it; then nothing points between them or at them.
  for (GameObject* g : dying) {
    Transform* t = g->transform_;
    if (!t->parent_)
      std::erase(roots_, t);
    else if (!t->parent_->gameObject().dying_)
      std::erase(t->parent_->children_, t);
    t->parent_ = nullptr;
    t->children_.clear();
  }
  for (auto it = dying.rbegin(); it != dying.rend(); ++it) {
    size_t idx = (*it)->index_;
    std::unique_ptr<GameObject> owned = std::move(objects_[idx]);
    if (idx + 1 != objects_.size()) {
      objects_[idx] = std::move(objects_.back());
      objects_[idx]->index_ = idx;
    }
    objects_.pop_back();
    owned.reset();
  }
}

void Engine::destroyComponentNow(Component& c) {
  if (auto* b = c.asBehaviour()) {
    stopCoroutines(*b);
    if (b->enabledCalled_) disableBehaviour(*b);
    if (b->awoken_) {
      b->awoken_ = false;
      b->onDestroy();
    }
  }
  forEachSystem([&](EngineSystem& s) { s.componentDestroyed(c); });
  auto& v = c.owner_->components_;
  auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == &c; });
  if (it != v.end()) v.erase(it);
}

void Engine::flushDestroys() {
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Ref<Component>> comps;
    comps.swap(componentDestroyQueue_);
    for (auto& r : comps)
      if (Component* c = r.get()) destroyComponentNow(*c);
    std::vector<Ref<GameObject>> objs;
    objs.swap(destroyQueue_);
    for (auto& r : objs)
      if (GameObject* g = r.get()) destroyNow(*g);
  }
}

// ---------------------------------------------------------------- coroutines

namespace detail {
void suspendRoutine(Routine* r, std::coroutine_handle<> h, WaitKind kind, double seconds,
                    std::function<bool()> until) {
  Engine::current().suspend(r, h, kind, seconds, std::move(until));
}
}  // namespace detail

std::coroutine_handle<> Co::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    if (p.routine) p.routine->current = p.continuation;
    return p.continuation;
  }
  if (p.routine) p.routine->finished = true;
  return std::noop_coroutine();
}

CoroutineId Engine::startCoroutine(Behaviour& owner, Co co) {
  if (!co) return {};
  if (!owner.owner_->activeInHierarchy_ || owner.destroyPending_) {
    log::warning("Coroutine couldn't be started because the game object '" + owner.owner_->name +
                 "' is inactive!");
    return {};
  }
  Routine* r;
  if (!freeRoutines_.empty()) {
    r = freeRoutines_.back();
    freeRoutines_.pop_back();
  } else {
    routineStorage_.push_back(std::make_unique<Routine>());
    r = routineStorage_.back().get();
  }
  *r = Routine{};
  r->root = co.release();
  r->current = r->root;
  linkRoutine(owner, r);
  r->id = nextRoutineId_++;
  if (nextRoutineId_ == 0) nextRoutineId_ = 1;
  r->root.promise().routine = r;
  routines_.push_back(r);
  CoroutineId id{r->id};
  resumeRoutine(r);
  return id;
}

void Engine::suspend(Routine* r, std::coroutine_handle<> h, WaitKind kind, double seconds,
                     std::function<bool()> until) {
  r->current = h;
  r->wait = kind;
  r->wakeTime = time_.time + seconds;
  r->suspendFrame = time_.frameCount;
  r->suspendPhase = routinePhase_;
  r->until = std::move(until);
}

void Engine::resumeRoutine(Routine* r) {
  r->running = true;
  r->wait = WaitKind::None;
  r->current.resume();
  r->running = false;
  if (r->finished) {
    r->dead = true;
    unlinkRoutine(r);
  }
  if (r->dead) endRoutineFrame(r);
}

void Engine::linkRoutine(Behaviour& owner, Routine* r) {
  r->owner = &owner;
  r->ownerPrev = nullptr;
  r->ownerNext = owner.routines_;
  if (owner.routines_) owner.routines_->ownerPrev = r;
  owner.routines_ = r;
}

void Engine::unlinkRoutine(Routine* r) {
  Behaviour* o = r->owner;
  if (!o) return;
  if (r->ownerPrev)
    r->ownerPrev->ownerNext = r->ownerNext;
  else
    o->routines_ = r->ownerNext;
  if (r->ownerNext) r->ownerNext->ownerPrev = r->ownerPrev;
  r->owner = nullptr;
  r->ownerPrev = r->ownerNext = nullptr;
}

// A running routine's frame goes when it returns to resumeRoutine.
void Engine::endRoutineFrame(Routine* r) {
  if (r->running || !r->root) return;
  Co::Handle h = r->root;
  r->root = {};
  h.destroy();  // destructors in the frame may start or stop sequences
}

void Engine::stopCoroutine(Behaviour& owner, CoroutineId id) {
  for (Routine* r = owner.routines_; r; r = r->ownerNext) {
    if (r->id != id.value) continue;
    unlinkRoutine(r);
    r->dead = true;
    endRoutineFrame(r);
    return;
  }
}

void Engine::stopCoroutines(Behaviour& owner) {
  // Take the whole list first: sequences that the ending frames start are new and run on.
  Routine* r = owner.routines_;
  owner.routines_ = nullptr;
  for (Routine* x = r; x; x = x->ownerNext) {
    x->dead = true;
    x->owner = nullptr;
  }
  while (r) {
    Routine* next = r->ownerNext;
    r->ownerPrev = r->ownerNext = nullptr;
    endRoutineFrame(r);
    r = next;
  }
}

void Engine::freeRoutine(Routine* r) {
  if (r->root) r->root.destroy();
  *r = Routine{};
  freeRoutines_.push_back(r);
}

void Engine::runRoutines(WaitKind phase) {
  const int phaseMark = ++routinePhase_;
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    Routine* r = routines_[i];
    if (r->dead || r->running) continue;
    bool due = false;
    if (phase == WaitKind::EndOfFrame) {
      due = r->wait == WaitKind::EndOfFrame && r->suspendPhase < phaseMark;
    } else if (r->suspendFrame < time_.frameCount) {
      switch (r->wait) {
        case WaitKind::Seconds: due = time_.time + 1e-9 >= r->wakeTime; break;
        case WaitKind::NextFrame: due = true; break;
        case WaitKind::Until: due = !r->until || r->until(); break;
        default: break;
      }
    }
    if (due) resumeRoutine(r);
  }
  size_t w = 0;
  for (size_t i = 0; i < routines_.size(); ++i) {
    Routine* r = routines_[i];
    if (r->dead && !r->running)
      freeRoutine(r);
    else
      routines_[w++] = r;
  }
  routines_.resize(w);
}

CoroutineId Behaviour::startCoroutine(Co co) { return engine().startCoroutine(*this, std::move(co)); }
void Behaviour::stopCoroutine(CoroutineId id) { engine().stopCoroutine(*this, id); }
void Behaviour::stopAllCoroutines() { engine().stopCoroutines(*this); }
void Behaviour::setEnabled(bool on) { engine().setBehaviourEnabled(*this, on); }
bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject().activeInHierarchy();
}

// ---------------------------------------------------------------- delayed calls

void Engine::addInvoke(Behaviour& owner, std::string_view method, float delay, float rate) {
  invokes_.push_back({Ref<Behaviour>(owner), std::string(method), time_.time + std::max(0.f, delay),
                      rate, false});
}

void Engine::cancelInvokes(const Behaviour& owner, std::string_view method, bool all) {
  for (Invoke& inv : invokes_)
    if (inv.owner.get() == &owner && (all || inv.method == method)) inv.cancelled = true;
}

bool Engine::isInvoking(const Behaviour& owner, std::string_view method) const {
  for (const Invoke& inv : invokes_)
    if (!inv.cancelled && inv.owner.get() == &owner && inv.method == method) return true;
  return false;
}

void Engine::runInvokes() {
  const size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (invokes_[i].cancelled) continue;
    Behaviour* b = invokes_[i].owner.get();
    if (!b || b->destroyPending_) {
      invokes_[i].cancelled = true;
      continue;
    }
    // A repeating call fires once for each time it fell due, however long the frame. By
    // index: the call may add invokes and move the list, or cancel this one.
    while (!invokes_[i].cancelled && time_.time + 1e-9 >= invokes_[i].due) {
      if (invokes_[i].rate > 0)
        invokes_[i].due += invokes_[i].rate;
      else
        invokes_[i].cancelled = true;
      std::string method = invokes_[i].method;
      if (!b->callMethod(method))
        log::error("Trying to Invoke method: " + b->gameObject().name + "." + method +
                   " couldn't be called.");
      if (b->destroyPending_) break;
    }
  }
  std::erase_if(invokes_, [](const Invoke& inv) { return inv.cancelled; });
}

void Behaviour::invoke(std::string_view method, float delay) {
  engine().addInvoke(*this, method, delay, 0);
}
void Behaviour::invokeRepeating(std::string_view method, float delay, float rate) {
  engine().addInvoke(*this, method, delay, rate);
}
void Behaviour::cancelInvoke() { engine().cancelInvokes(*this, {}, true); }
void Behaviour::cancelInvoke(std::string_view method) {
  engine().cancelInvokes(*this, method, false);
}
bool Behaviour::isInvoking(std::string_view method) const {
  return engine().isInvoking(*this, method);
}

// ---------------------------------------------------------------- scenes

int Engine::registerScene(std::string name, SceneBuilder builder) {
  scenes_.push_back({std::move(name), std::move(builder)});
  return static_cast<int>(scenes_.size()) - 1;
}

int Engine::sceneIndex(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return static_cast<int>(i);
  return -1;
}

const std::string& Engine::sceneName(int index) const {
  static const std::string none;
  return index >= 0 && index < sceneCount() ? scenes_[index].name : none;
}

const std::string& Engine::activeSceneName() const { return sceneName(activeScene_); }

void Engine::loadScene(std::string_view name) {
  int i = sceneIndex(name);
  if (i < 0) {
    log::error("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the scene list.");
    return;
  }
  loadScene(i);
}

void Engine::loadScene(int index) {
  if (index < 0 || index >= sceneCount()) {
    log::error("Scene with build index " + std::to_string(index) +
               " couldn't be loaded because it is not in the scene list.");
    return;
  }
  if (pending_.index == index) return;  // already under way: it goes on
  cancelPendingOp();
  pending_ = PendingLoad{index, nullptr, 0, 0};
}

void Engine::cancelPendingOp() {
  if (pending_.op) {
    pending_.op->cancelled = true;
    pending_.op->isDone = true;
  }
  pending_ = PendingLoad{};
}

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(std::string_view name) {
  int i = sceneIndex(name);
  if (i < 0) {
    log::error("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the scene list.");
    return nullptr;
  }
  return loadSceneAsync(i);
}

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(int index) {
  if (index < 0 || index >= sceneCount()) {
    log::error("Scene with build index " + std::to_string(index) +
               " couldn't be loaded because it is not in the scene list.");
    return nullptr;
  }
  if (pending_.index == index) {
    // Joins the load under way; a plain one still switches next frame and reports then.
    if (!pending_.op) pending_.op = std::make_shared<AsyncOperation>();
    return pending_.op;
  }
  cancelPendingOp();
  auto op = std::make_shared<AsyncOperation>();
  const int frames = std::max(1, asyncLoadFrames);
  pending_ = PendingLoad{index, op, frames, frames};
  return op;
}

void Engine::loadSceneNow(int index) {
  if (index < 0 || index >= sceneCount()) return;
  switchScene(index);
}

void Engine::switchScene(int index) {
  // Root by root as they stand, so objects that old-scene hooks make during the teardown go too.
  for (;;) {
    auto it = std::find_if(roots_.begin(), roots_.end(),
                           [](Transform* r) { return !r->gameObject().dontDestroy_; });
    if (it == roots_.end()) break;
    destroyNow((*it)->gameObject());
  }
  // Survivors keep their timed destroys.
  std::erase_if(timedDestroys_, [](const TimedDestroy& t) { return !t.target; });
  activeScene_ = index;
  ++sceneHandle_;
  building_ = true;
  scenes_[index].builder(*this);
  building_ = false;
  std::vector<Transform*> roots = roots_;
  for (Transform* r : roots) {
    Ref<GameObject> g(r->gameObject());
    if (g) wakeTree(*g);
  }
  forEachSystem([&](EngineSystem& s) { s.sceneLoaded(); });
}

// ---------------------------------------------------------------- the loop

void Engine::addSystem(EngineSystem* s) { systems_.push_back(s); }
void Engine::removeSystem(EngineSystem* s) {
  std::erase(systems_, s);
  removeFrameSteps(*s);
}

void Engine::addFrameStep(FramePhase phase, int order, EngineSystem& system, FrameStepFn fn) {
  const FrameStep step{order, stepSeq_++, &system, fn};
  if (runningPhase_ >= 0) {
    pendingSteps_.emplace_back(phase, step);
    return;
  }
  auto& list = steps_[static_cast<int>(phase)];
  auto at = std::upper_bound(list.begin(), list.end(), step, [](const FrameStep& a, const FrameStep& b) {
    return a.order != b.order ? a.order < b.order : a.seq < b.seq;
  });
  list.insert(at, step);
}

void Engine::removeFrameSteps(const EngineSystem& system) {
  // Cleared rather than erased: a phase that is running keeps its indices.
  for (auto& list : steps_)
    for (FrameStep& s : list)
      if (s.system == &system) s.system = nullptr;
  std::erase_if(pendingSteps_, [&](const auto& p) { return p.second.system == &system; });
}

void Engine::runPhase(FramePhase phase, float dt) {
  auto& list = steps_[static_cast<int>(phase)];
  runningPhase_ = static_cast<int>(phase);
  for (size_t i = 0; i < list.size(); ++i)
    if (EngineSystem* s = list[i].system) list[i].fn(*s, dt);
  runningPhase_ = -1;
  std::erase_if(list, [](const FrameStep& s) { return s.system == nullptr; });
  if (!pendingSteps_.empty()) {
    auto pending = std::move(pendingSteps_);
    pendingSteps_.clear();
    for (auto& [p, step] : pending) addFrameStep(p, step.order, *step.system, step.fn);
  }
}

void Engine::frame(float dt) {
  ++time_.frameCount;
  time_.unscaledDeltaTime = dt;
  time_.unscaledTime += dt;
  // Past the step bound the game clock advances only as far as the steps reach, so that game
  // time and physics time never drift apart.
  constexpr double kStep = Time::kFixedDeltaTime;
  float scaled = dt * time_.timeScale;
  double advance = scaled;
  bool capped = false;
  if (maxFixedStepsPerFrame > 0 &&
      fixedAccumulator_ + advance + 1e-7 >= (maxFixedStepsPerFrame + 1) * kStep) {
    capped = true;
    advance = maxFixedStepsPerFrame * kStep - fixedAccumulator_;
    scaled = static_cast<float>(advance);
  }
  time_.deltaTime = scaled;
  time_.time += advance;

  // 1. scene switch
  if (pending_.index >= 0) {
    bool go = true;
    if (pending_.framesLeft > 0) {
      --pending_.framesLeft;
      if (pending_.op)
        pending_.op->progress = 1.f - static_cast<float>(pending_.framesLeft) /
                                          static_cast<float>(std::max(1, pending_.frames));
      go = pending_.framesLeft <= 0;
    }
    if (go) {
      PendingLoad p = pending_;
      pending_ = PendingLoad{};
      switchScene(p.index);
      if (p.op) {
        p.op->progress = 1;
        p.op->isDone = true;
      }
    }
  }
  for (auto& td : timedDestroys_) {
    if (GameObject* g = td.target.get(); g && time_.time + 1e-9 >= td.due) {
      destroy(*g);
      td.target.reset();
    }
  }
  std::erase_if(timedDestroys_, [](const TimedDestroy& t) { return !t.target; });

  // 2. start
  runStarts();

  // 3. fixed steps, every one owed
  if (capped)
    fixedAccumulator_ = maxFixedStepsPerFrame * kStep;  // exactly the bound, no rounding left
  else
    fixedAccumulator_ += scaled;
  while (fixedAccumulator_ + 1e-7 >= Time::kFixedDeltaTime) {
    fixedAccumulator_ -= Time::kFixedDeltaTime;
    time_.inFixedStep = true;
    time_.deltaTime = Time::kFixedDeltaTime;
    time_.fixedTime += Time::kFixedDeltaTime;
    ++time_.fixedStepCount;
    runHook(kFixedList, &Behaviour::fixedUpdate);
    runPhase(FramePhase::FixedStep, Time::kFixedDeltaTime);
    time_.inFixedStep = false;
    time_.deltaTime = scaled;
  }

  // 4. input
  input_->beginFrame();

  // 5. update
  runHook(kUpdateList, &Behaviour::update);
  runRoutines(WaitKind::Seconds);
  runInvokes();
  runPhase(FramePhase::Update, scaled);
  runPhase(FramePhase::Tweens, scaled);
  runHook(kLateList, &Behaviour::lateUpdate);
  runPhase(FramePhase::LateUpdate, scaled);
  runPhase(FramePhase::Audio, dt);

  // 6. render, end of frame
  runPhase(FramePhase::Render, dt);
  runRoutines(WaitKind::EndOfFrame);
  flushDestroys();
  compactLists();
}

}  // namespace engine
