#pragma once
// The player's tweened shot: it flies from the muzzle to the aim marker in 0.6 s with its trail,
// leaves an impact effect where it lands and goes back to its pool. It hits nothing itself; the
// aim loop has already dealt the damage.
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

class Kavrex_Projectile : public engine::Behaviour {
 public:
  static constexpr float kFlightSeconds = 0.6f;
  static constexpr float kImpactSeconds = 0.3f;

  engine::Ref<engine::GameObject> impactParticle;
  engine::Ref<engine::GameObject> projectileParticle;
  engine::Ref<engine::GameObject> muzzleParticle;  // optional
  engine::Ref<engine::GameObject> spimpactParticle;
  engine::Ref<engine::GameObject> spprojectileParticle;
  engine::Ref<engine::GameObject> spmuzzleParticle;
  engine::Ref<engine::Transform> enemy;  // unused
  engine::Ref<engine::Transform> other;  // unused

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  bool callMethod(std::string_view name) override;

  // Returns the impact copy to its pool.
  void ImpactParticle();

 private:
  void land();
};
