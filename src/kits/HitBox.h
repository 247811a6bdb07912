#pragma once
// A damageable body part of a tactical soldier. Its object carries the tag "HitBox", which the
// game tests; the damage goes to the linked health, when there is one.
#include "kits/SoldierHealth.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

class HitBox : public Behaviour {
 public:
  static constexpr const char* kTag = "HitBox";

  // Optional: a loose body part damages nothing.
  Ref<SoldierHealth> health;
  // Scales the damage of a hit here (a head takes more than a leg).
  float damageMultiplier = 1;

  void awake() override;
  void damage(float damage, float force, Vec3 direction);
};

}  // namespace engine
