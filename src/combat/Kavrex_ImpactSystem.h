#pragma once
// Leaves an impact effect wherever its trigger volume touches grass: one new copy of the effect
// per entry. The copies are made outright, not pooled; the effect template removes itself (see
// RemoveAfter), so play leaves no pile of them.
#include "platform/core/Behaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Kavrex_ImpactSystem : public engine::Behaviour {
 public:
  static constexpr const char* kGrassTag = "Grass";

  engine::Ref<engine::GameObject> impactParticle;

  void onTriggerEnter(engine::Collider& other) override;
  // Returns `obj` to its pool after `Time` scaled seconds, then waits one more second.
  engine::Co wait(engine::Ref<engine::GameObject> obj, float Time);
};
