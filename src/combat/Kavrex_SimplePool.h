#pragma once
// Reuse of effect and shot objects: one stack of hidden copies per template, last returned
// handed out first. Copies are never destroyed by the pool; a copy destroyed with its scene is
// skipped when it comes up.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

class Kavrex_SimplePool {
 public:
  class PoolMember;

  class Pool : public std::enable_shared_from_this<Pool> {
   public:
    Pool(engine::GameObject& prefab, int qty);

    int nextId = 1;
    // Hidden copies, held by their pool members so that a spawn needs no component lookup.
    // Top of the stack is the back.
    std::vector<engine::Ref<PoolMember>> inactive;
    engine::Ref<engine::GameObject> prefab;

    engine::GameObject* Spawn(engine::Vec3 pos, engine::Quat rot);
    void Despawn(PoolMember& member);
  };

  class PoolMember final : public engine::Component {
   public:
    PoolMember() = default;
    // A copy of a pooled object belongs to the same pool but is out of it.
    PoolMember(const PoolMember& o) : Component(o), myPool(o.myPool) {}

    std::shared_ptr<Pool> myPool;

   private:
    friend class Pool;
    // On its pool's stack: a second return must not put it there twice, or two users would
    // later be handed the same object.
    bool inPool_ = false;
  };

  Kavrex_SimplePool() = delete;

  static void Init(engine::GameObject* prefab, int qty = kDefaultQty);
  // A shown copy of the template at the pose; null (and an error line) without a template.
  static engine::GameObject* Spawn(engine::GameObject* prefab, engine::Vec3 pos, engine::Quat rot);
  static engine::GameObject* Spawn(const engine::Ref<engine::GameObject>& prefab, engine::Vec3 pos,
                                   engine::Quat rot) {
    return Spawn(prefab.get(), pos, rot);
  }
  static engine::GameObject& Spawn(engine::GameObject& prefab, engine::Vec3 pos, engine::Quat rot) {
    return *Spawn(&prefab, pos, rot);
  }
  // Hides a pooled copy for reuse; anything else is destroyed with a warning. Null is ignored.
  static void Despawn(engine::GameObject* obj);
  static void Despawn(const engine::Ref<engine::GameObject>& obj) { Despawn(obj.get()); }
  static void Despawn(engine::GameObject& obj) { Despawn(&obj); }

  // The template's live pool, or null.
  static Pool* find(const engine::GameObject& prefab);

  static constexpr int kDefaultQty = 3;

  // Keyed by the template's instance id. Ids are reused once an object is freed, so an entry
  // counts only while its pool's template reference is still live.
  static std::unique_ptr<std::unordered_map<uint32_t, std::shared_ptr<Pool>>> pools;
};
