#pragma once
// A soldier's bullet in flight: it moves along its line every physics step and stops at the first
// thing its ray meets. What it meets is hurt only when it carries the bullet's tag; the hurting
// itself is a hook, so the bullet need not know who keeps the health. Spent bullets are hidden,
// which hands them back to the list they came from.
#include <functional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"

namespace engine {

class SoldierBullet : public Behaviour {
 public:
  // Set on each shot by the gun that fires it.
  std::string tag = "Player";
  float damage = 0;
  float speed = 60;
  float maxDistance = 100;
  LayerMask hitMask = ~LayerMask{0};
  std::function<void(float damage)> onHit;

  void launch(Vec3 from, Vec3 direction, float speed, float maxDistance);
  bool flying() const { return flying_; }

  void fixedUpdate() override;
  void onDisable() override { flying_ = false; }

 private:
  void finish();
  Vec3 direction_{0, 0, 1};
  float travelled_ = 0;
  bool flying_ = false;
};

}  // namespace engine
