// The engine's objects: creating, instantiating, finding and destroying them.
#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/RecycledHeap.h"

namespace engine {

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

std::string Engine::nameFor(std::string_view base, std::string_view suffix) {
  std::string name;
  if (base.size() + suffix.size() > name.capacity() && !spareNames_.empty()) {
    name = std::move(spareNames_.back());
    spareNames_.pop_back();
  }
  name.assign(base);
  name.append(suffix);
  return name;
}

void Engine::cloneTree(const GameObject& src, Transform* parent, detail::CloneContext& ctx) {
  // Only the root of a copy is marked as one.
  GameObject& g = createObject(nameFor(src.name, ctx.made.empty() ? "(Clone)" : ""), parent);
  ctx.made.push_back(&g);
  g.tag = src.tag;
  g.layer = src.layer;
  g.activeSelf_ = src.activeSelf_;
  g.activeInHierarchy_ =
      src.activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  Transform& t = *g.transform_;
  t.localPosition_ = src.transform_->localPosition_;
  t.localRotation_ = src.transform_->localRotation_;
  t.storeScale(src.transform_->localScale_);
  ctx.map[&src] = &g;
  ctx.map[src.transform_] = &t;
  for (auto& c : src.components_) {
    if (c.get() == src.transform_ || c->destroyPending_ || !c->cloner_) continue;
    std::unique_ptr<Component> copy = c->cloner_(*c);
    copy->cloner_ = c->cloner_;
    ctx.map[c.get()] = copy.get();
    copy->owner_ = &g;
    g.marked(*copy);
    g.components_.push_back(std::move(copy));
  }
  for (Transform* child : src.transform_->children_)
    if (!child->gameObject().destroyPending_) cloneTree(child->gameObject(), &t, ctx);
}

GameObject& Engine::instantiate(const GameObject& original, Vec3 position, Quat rotation,
                                Transform* parent) {
  detail::CloneContext ctx(&cloneMemory_);
  detail::CloneContext* outer = detail::g_cloneContext;
  detail::g_cloneContext = &ctx;
  std::pmr::vector<GameObject*>& made = ctx.made;
  ++cloning_;
  cloneTree(original, parent, ctx);
  --cloning_;
  detail::g_cloneContext = outer;
  for (RefBase* r : ctx.refs) r->remap(ctx.map);
  GameObject& root = *made.front();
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

// ---------------------------------------------------------------- destroy

void Engine::destroyNow(GameObject& obj) {
  // The subtree goes whole: what it held when the teardown began (an object a hook moves out
  // has had its hooks and goes too) and whatever the hooks put under a dying object. Hooks run
  // for the whole of it while every part still exists, and again for each newcomer.
  struct TearingDown {
    int& n;
    explicit TearingDown(int& c) : n(c) { ++n; }
    ~TearingDown() { --n; }
  } tearingDown{tearingDown_};
  // From the recycling pool: objects are destroyed in play all the time.
  std::pmr::vector<GameObject*> dying(recycled::containers());
  dying.push_back(&obj);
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
        if (g.components_[k].get() != g.transform_)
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
    if (owned->name.capacity() > std::string().capacity() && spareNames_.size() < kSpareNames)
      spareNames_.push_back(std::move(owned->name));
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
  // The hooks may queue more; those go in the next round. The emptied lists are swapped back
  // so the queues keep their room from frame to frame.
  if (flushingDestroys_) return;
  flushingDestroys_ = true;
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    flushComponents_.swap(componentDestroyQueue_);
    for (auto& r : flushComponents_)
      if (Component* c = r.get()) destroyComponentNow(*c);
    flushComponents_.clear();
    flushObjects_.swap(destroyQueue_);
    for (auto& r : flushObjects_)
      if (GameObject* g = r.get()) destroyNow(*g);
    flushObjects_.clear();
  }
  flushingDestroys_ = false;
}

}  // namespace engine
