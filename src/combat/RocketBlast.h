#pragma once
// The blast where a rocket lands: each time its effect object is shown, everything within
// `radius` takes `damage` once through the paths a gun shot hurts by (buildings and traffic,
// soldiers through their hit boxes, the foot-gun targets). A soldier is hurt once, however many
// of its hit boxes the blast reaches.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/physics/RaycastHit.h"

namespace engine {
class Collider;
class SoldierHealth;
}  // namespace engine

class RocketBlast : public engine::Behaviour {
 public:
  float radius = 4;
  float damage = 60;
  float force = 40;
  engine::LayerMask mask = ~engine::LayerMask{0};

  void onEnable() override;
  // Hurts what is in reach of `centre`; returns how many things it hurt.
  int explode(engine::Vec3 centre);

 private:
  std::vector<engine::Collider*> found_;
  std::vector<const void*> hurt_;
};
