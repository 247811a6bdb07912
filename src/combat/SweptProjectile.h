#pragma once
// A rigid-body shot (rockets and the like). Every physics step it sweeps a sphere along the
// distance it is about to cover, so a fast shot cannot pass through a thin wall between steps;
// on a hit it stops just off the surface, leaves its impact effect and goes back to its pool.
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class SweptProjectile : public engine::Behaviour {
 public:
  static constexpr float kMuzzleSeconds = 1.5f;
  static constexpr float kReturnSeconds = 0.01f;
  static constexpr float kRocketReturnSeconds = 1.3f;

  engine::Ref<engine::GameObject> impactParticle;
  engine::Ref<engine::GameObject> projectileParticle;
  engine::Ref<engine::GameObject> muzzleParticle;  // optional
  float colliderRadius = 1;                        // sweep radius without a sphere collider
  float collideOffset = 0.15f;
  engine::Ref<engine::GameObject> spimpactParticle;
  engine::Ref<engine::GameObject> spprojectileParticle;
  engine::Ref<engine::GameObject> spmuzzleParticle;
  bool rocket = false;  // unused
  // The vehicle controls' rocket setting: while a rocket is out, a hidden projectile returns
  // its effects only with this set.
  bool vehicleControlRocket = false;

  void onEnable() override;
  void fixedUpdate() override;
  void onDisable() override;
  bool callMethod(std::string_view name) override;

  void impactspmuzzleParticle();
  void imapctParticle();
  void imapctspprojectileParticle();
};
