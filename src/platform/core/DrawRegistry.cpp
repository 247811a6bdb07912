/*
 * Keeps one list of proxy pointers per kind of drawable and works out the order in which interface
 * widgets are painted. A proxy remembers its slot in its list, so leaving only nulls that slot;
 * gaps are closed when the list is next read, or on an add once enough have gathered. Slot numbers
 * and hole counts must therefore change together, in add, remove and compact. For the interface,
 * interfaceOrder marks every ancestor of a widget, visit descends through the marked branches
 * alone, and a last sort brings equal group orders together.
 */
#include "platform/core/DrawRegistry.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace engine {
namespace {
// A list is compacted when this many withdrawn slots have piled up and they are at least half.
constexpr size_t kMinHoles = 32;
}  // namespace

// ---------------------------------------------------------------- proxy

void DrawProxy::enter(Component& owner, DrawKind kind) {
  enterAs(owner, kind, nullptr);
}
void DrawProxy::enter(Component& owner, const ParticleEmitter& emitter) {
  enterAs(owner, DrawKind::Particles, &emitter);
}
void DrawProxy::enter(Component& owner, const InterfaceDrawable& drawable) {
  enterAs(owner, DrawKind::Interface, &drawable);
}
void DrawProxy::enter(Component& owner, const InterfaceGroup& group) {
  enterAs(owner, DrawKind::InterfaceGroup, &group);
}

void DrawProxy::enterAs(Component& owner, DrawKind kind, const void* item) {
  // A second entry would take a new slot and overwrite index_, leaving the old slot pointing here
  // with nothing to clear it.
  if (entered_) return;
  if (!registry_) registry_ = &owner.engine().service<DrawRegistry>();
  owner_ = &owner;
  kind_ = kind;
  item_ = item;
  registry_->add(*this);
}

void DrawProxy::withdraw() {
  if (entered_) registry_->remove(*this);
}

const ParticleEmitter* DrawProxy::emitter() const {
  // The void pointer was made from this same interface type in enter, so the kind must match
  // before it is cast back.
  return kind_ == DrawKind::Particles ? static_cast<const ParticleEmitter*>(item_) : nullptr;
}
const InterfaceDrawable* DrawProxy::drawable() const {
  return kind_ == DrawKind::Interface ? static_cast<const InterfaceDrawable*>(item_) : nullptr;
}
const InterfaceGroup* DrawProxy::group() const {
  return kind_ == DrawKind::InterfaceGroup ? static_cast<const InterfaceGroup*>(item_) : nullptr;
}

// ---------------------------------------------------------------- lists

DrawRegistry::DrawRegistry(Engine& engine) : engine_(engine) {
  // Withdrawn slots pile up between compactions: room for a level's effects and more.
  for (auto& list : lists_) list.reserve(1024);
}

DrawRegistry::~DrawRegistry() {
  // Proxies can outlive the registry: with entered_ cleared, their later withdraw does nothing
  // instead of reaching a dead registry.
  for (auto& list : lists_)
    for (DrawProxy* p : list)
      if (p) {
        p->entered_ = false;
        p->registry_ = nullptr;
      }
}

void DrawRegistry::add(DrawProxy& p) {
  const auto k = static_cast<size_t>(p.kind_);
  auto& list = lists_[k];
  // Must come before index_ is taken, since compacting shortens the list. With 40 holes in 70
  // slots, 80 >= 70 compacts to 30 and the new proxy gets slot 30; with 40 in 100 the holes stay.
  if (holes_[k] >= kMinHoles && holes_[k] * 2 >= list.size()) compact(p.kind_);
  p.index_ = static_cast<uint32_t>(list.size());
  p.entered_ = true;
  list.push_back(&p);
}

void DrawRegistry::remove(DrawProxy& p) {
  const auto k = static_cast<size_t>(p.kind_);
  // Erasing would shift the later proxies and make their index_ wrong.
  lists_[k][p.index_] = nullptr;
  ++holes_[k];
  p.entered_ = false;
}

void DrawRegistry::compact(DrawKind kind) {
  const auto k = static_cast<size_t>(kind);
  auto& list = lists_[k];
  size_t w = 0;
  // Packs in place and keeps the order; w never passes the read position. [A, null, B] becomes [A,
  // B], and B's index_ goes from 2 to 1.
  for (DrawProxy* p : list) {
    if (!p) continue;
    p->index_ = static_cast<uint32_t>(w);
    list[w++] = p;
  }
  list.resize(w);
  holes_[k] = 0;
}

const std::vector<DrawProxy*>& DrawRegistry::proxies(DrawKind kind) {
  if (holes_[static_cast<size_t>(kind)]) compact(kind);
  return lists_[static_cast<size_t>(kind)];
}

size_t DrawRegistry::count(DrawKind kind) const {
  const auto k = static_cast<size_t>(kind);
  return lists_[k].size() - holes_[k];
}

// ---------------------------------------------------------------- order

bool DrawRegistry::pendingDestroy(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (t->gameObject().destroyPending()) return true;
  return false;
}

bool DrawRegistry::sceneOrderBefore(const GameObject& a, const GameObject& b) const {
  // The chains from the roots down; the first place they part decides.
  constexpr int kDeepest = 64;
  const Transform* ca[kDeepest];
  const Transform* cb[kDeepest];
  int na = 0, nb = 0;
  for (const Transform* t = &a.transform(); t && na < kDeepest; t = t->parent()) ca[na++] = t;
  for (const Transform* t = &b.transform(); t && nb < kDeepest; t = t->parent()) cb[nb++] = t;
  int i = na - 1, j = nb - 1;
  // Chains are stored from the object up, so the last entries are compared first.
  if (ca[i] != cb[j])
    return engine_.rootIndex(ca[i]->gameObject()) < engine_.rootIndex(cb[j]->gameObject());
  while (i > 0 && j > 0 && ca[i - 1] == cb[j - 1]) {
    --i;
    --j;
  }
  // When both are 0 it is the same object, and the answer is false, as a strict order needs.
  if (i == 0 || j == 0) return i == 0 && j > 0;  // an object comes before what lies under it
  return ca[i - 1]->siblingIndex() < cb[j - 1]->siblingIndex();
}

void DrawRegistry::interfaceOrder(std::vector<const DrawProxy*>& out) {
  out.clear();
  ordered_.clear();
  const auto& widgets = proxies(DrawKind::Interface);
  if (widgets.empty()) return;
  // Only the parts of the tree that lead to a widget are walked.
  marked_.clear();
  widgetsOf_.clear();
  for (const DrawProxy* p : widgets) {
    const GameObject& g = p->owner().gameObject();
    widgetsOf_.emplace_back(&g, p);
    for (const Transform* t = &g.transform(); t; t = t->parent()) marked_.push_back(t);
  }
  std::sort(marked_.begin(), marked_.end());
  marked_.erase(std::unique(marked_.begin(), marked_.end()), marked_.end());
  // Address order serves only the binary searches below; the drawing order comes from the walk.
  const auto byObject = [](const auto& x, const auto& y) { return x.first < y.first; };
  std::stable_sort(widgetsOf_.begin(), widgetsOf_.end(), byObject);
  groupsOf_.clear();
  for (const DrawProxy* p : proxies(DrawKind::InterfaceGroup))
    groupsOf_.emplace_back(&p->owner().gameObject(), p);
  std::stable_sort(groupsOf_.begin(), groupsOf_.end(), byObject);

  for (const Transform* root : engine_.roots())
    if (std::binary_search(marked_.begin(), marked_.end(), root)) visit(*root, 0);

  const auto byOrder = [](const auto& x, const auto& y) { return x.first < y.first; };
  // Groups are seldom reordered; the stable sort (which allocates) only runs when they are.
  if (!std::is_sorted(ordered_.begin(), ordered_.end(), byOrder))
    std::stable_sort(ordered_.begin(), ordered_.end(), byOrder);
  for (const auto& [order, p] : ordered_) out.push_back(p);
}

// The order is passed by value, so a group's order reaches its own subtree but not its siblings. A
// nested group replaces the inherited order rather than adding to it.
void DrawRegistry::visit(const Transform& t, int order) {
  const GameObject& g = t.gameObject();
  if (!g.activeInHierarchy() || g.destroyPending()) return;
  const std::pair<const GameObject*, const DrawProxy*> key{&g, nullptr};
  const auto byObject = [](const auto& x, const auto& y) { return x.first < y.first; };
  if (auto it = std::lower_bound(groupsOf_.begin(), groupsOf_.end(), key, byObject);
      it != groupsOf_.end() && it->first == &g) {
    const InterfaceGroup& group = *it->second->group();
    if (!group.groupShown()) return;
    order = group.groupOrder();
  }
  // Widgets on one object lie side by side after the sort, so this range holds them all.
  const auto [from, to] = std::equal_range(widgetsOf_.begin(), widgetsOf_.end(), key, byObject);
  if (to - from == 1) {
    ordered_.emplace_back(order, from->second);
  } else if (from != to) {
    for (const auto& c : g.components())  // several widgets on one object: component order
      for (auto it = from; it != to; ++it)
        if (&it->second->owner() == c.get()) ordered_.emplace_back(order, it->second);
  }
  for (const Transform* child : t.children())
    if (std::binary_search(marked_.begin(), marked_.end(), child)) visit(*child, order);
}

}  // namespace engine
