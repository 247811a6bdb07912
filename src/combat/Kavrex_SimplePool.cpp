#include "combat/Kavrex_SimplePool.h"

#include <charconv>
#include <string>
#include <typeinfo>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/RecycledHeap.h"

using engine::GameObject;
using engine::Quat;
using engine::Ref;
using engine::Vec3;

std::unique_ptr<std::unordered_map<uint32_t, std::shared_ptr<Kavrex_SimplePool::Pool>>>
    Kavrex_SimplePool::pools;

Kavrex_SimplePool::Pool::Pool(GameObject& p, int qty) : prefab(p) {
  if (qty > 0) inactive.reserve(static_cast<size_t>(qty));
}

GameObject* Kavrex_SimplePool::Pool::Spawn(Vec3 pos, Quat rot) {
  GameObject* obj = nullptr;
  while (!obj && !inactive.empty()) {
    PoolMember* top = inactive.back().get();
    inactive.pop_back();
    if (!top || top->gameObject().destroyPending()) continue;
    top->inPool_ = false;
    obj = &top->gameObject();
  }
  if (!obj) {
    GameObject* tmpl = prefab.get();
    if (!tmpl) {
      engine::log::error("Kavrex_SimplePool: the template of this pool has been destroyed.");
      return nullptr;
    }
    obj = &tmpl->engine().instantiate(*tmpl, pos, rot);
    // Written over the copy's own name, whose room already fits it: no temporaries.
    char id[16];
    const auto digits = std::to_chars(id, id + sizeof id, nextId);
    obj->name.assign(tmpl->name).append(" (").append(id, digits.ptr).append(")");
    engine::recycled::keepRoom(inactive, static_cast<size_t>(nextId));
    ++nextId;
    obj->addComponent<PoolMember>().myPool = shared_from_this();
  }
  obj->transform().setPosition(pos);
  obj->transform().setRotation(rot);
  obj->setActive(true);
  return obj;
}

void Kavrex_SimplePool::Pool::Despawn(PoolMember& member) {
  member.gameObject().setActive(false);
  if (member.inPool_) return;
  member.inPool_ = true;
  inactive.emplace_back(member);
}

namespace {
// The last template asked for: effects come in bursts of one kind.
const GameObject* g_lastPrefab = nullptr;
Kavrex_SimplePool::Pool* g_lastPool = nullptr;
}  // namespace

Kavrex_SimplePool::Pool* Kavrex_SimplePool::find(const GameObject& prefab) {
  // The template reference is tested too: an address can be reused by a new object.
  if (&prefab == g_lastPrefab && g_lastPool->prefab.get() == &prefab) return g_lastPool;
  if (!pools) return nullptr;
  auto it = pools->find(prefab.instanceId());
  if (it == pools->end() || it->second->prefab.get() != &prefab) return nullptr;
  g_lastPrefab = &prefab;
  g_lastPool = it->second.get();
  return g_lastPool;
}

void Kavrex_SimplePool::Init(GameObject* prefab, int qty) {
  if (!pools) pools = std::make_unique<std::unordered_map<uint32_t, std::shared_ptr<Pool>>>();
  if (!prefab || find(*prefab)) return;
  // A stale entry (its template gone, the id reused) is replaced; copies still out keep their
  // old pool alive through their PoolMember.
  g_lastPrefab = nullptr;  // the replaced pool may go
  g_lastPool = nullptr;
  (*pools)[prefab->instanceId()] = std::make_shared<Pool>(*prefab, qty);
}

GameObject* Kavrex_SimplePool::Spawn(GameObject* prefab, Vec3 pos, Quat rot) {
  if (!prefab) {
    engine::log::error("Kavrex_SimplePool: Spawn was called without a template.");
    return nullptr;
  }
  Pool* pool = find(*prefab);
  if (!pool) {
    Init(prefab, kDefaultQty);
    pool = find(*prefab);
  }
  return pool->Spawn(pos, rot);
}

namespace {
// getComponent's dynamic_cast walks every component's class chain; a pooled copy is returned
// many times a second, and PoolMember is final, so its exact type is enough. Type identity by
// address holds in one binary; the lookup falls back to getComponent otherwise.
Kavrex_SimplePool::PoolMember* memberOf(const GameObject& obj) {
  const std::type_info& want = typeid(Kavrex_SimplePool::PoolMember);
  for (auto& c : obj.components())
    if (&typeid(*c) == &want) return static_cast<Kavrex_SimplePool::PoolMember*>(c.get());
  return obj.getComponent<Kavrex_SimplePool::PoolMember>();
}
}  // namespace

void Kavrex_SimplePool::Despawn(GameObject* obj) {
  if (!obj) return;
  auto* m = memberOf(*obj);
  if (m && m->myPool) {
    m->myPool->Despawn(*m);
    return;
  }
  engine::log::warning("Object '" + obj->name +
                       "' wasn't spawned from a pool. Destroying it instead.");
  obj->engine().destroy(*obj);
}
