#pragma once
// A tactical soldier's gun. While the soldier lives and sees its target (in range, inside its
// view cone, with nothing solid on the line between them) it turns toward it and fires at a
// steady cadence, each bullet taken from whatever list the scene hands it and sent at the target
// with a little spread. Where bullets come from and what a hit does are hooks the scene wires.
#include <functional>
#include <string>

#include "kits/SoldierBullet.h"
#include "kits/SoldierHealth.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/RaycastHit.h"

namespace engine {

class SoldierGun : public Behaviour {
 public:
  // Found on this object when not set; a dead soldier does not fire.
  Ref<SoldierHealth> health;
  Ref<Transform> target;
  Vec3 targetOffset{0, 1.1f, 0};  // the point aimed at, in the target's space
  Vec3 eyeOffset{0, 1.5f, 0};     // sight and muzzle, in the soldier's space

  float range = 30;
  float viewAngle = 120;        // the whole cone, degrees
  float turnSpeed = 180;        // degrees per second
  float aimTolerance = 10;      // fires once facing the target this closely, degrees
  float fireInterval = 1;       // seconds between shots
  float firstShotDelay = 0.5f;  // from first seeing the target to the first shot
  float spread = 2;             // degrees, either way, each axis
  float damage = 5;
  float bulletSpeed = 60;
  std::string bulletTag = "Player";
  LayerMask sightMask = ~LayerMask{0};   // what blocks the view (and must include the target)
  LayerMask bulletMask = ~LayerMask{0};  // what bullets stop at

  // A shown bullet carrying a SoldierBullet, or null when none can be had.
  std::function<GameObject*()> requestBullet;
  // A bullet met an object with `bulletTag`.
  std::function<void(float damage)> onTargetHit;

  int shotsFired = 0;

  void awake() override;
  void fixedUpdate() override;

  // Whether the target is in range, inside the cone and in clear sight now.
  bool seesTarget() const;

 private:
  Vec3 eye() const;
  Vec3 aimPoint() const;
  void fire();
  float cooldown_ = 0;
  bool sawTarget_ = false;
};

}  // namespace engine
