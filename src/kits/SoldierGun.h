#pragma once
// A tactical soldier's gun. While the soldier lives and sees its target (in range, inside its
// view cone, with nothing solid on the line between them) it turns toward it and fires in
// bursts, each bullet taken from whatever list the scene hands it and sent at the target with a
// spread that grows with the distance and with how fast the target moves. Where bullets come
// from and what a hit does are hooks the scene wires. Whoever drives the soldier can hold its
// fire.
#include <cstdint>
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
  float fireInterval = 1;       // seconds from one burst's last shot to the next burst
  float firstShotDelay = 0.5f;  // from first seeing the target to the first shot
  int burstCount = 1;           // shots a burst
  float burstInterval = 0.12f;  // seconds between the shots of a burst
  // Degrees either way, each axis: `spread`, plus `spreadPerMetre` for every metre beyond
  // `steadyRange`, plus `spreadPerSpeed` for every m/s the target moves, at most `maxSpread`.
  float spread = 2;
  float spreadPerMetre = 0;
  float steadyRange = 10;
  float spreadPerSpeed = 0;
  float maxSpread = 20;
  float damage = 5;
  float bulletSpeed = 60;
  std::string bulletTag = "Player";
  LayerMask sightMask = ~LayerMask{0};   // what blocks the view (and must include the target)
  LayerMask bulletMask = ~LayerMask{0};  // what bullets stop at
  // While set the gun neither turns nor fires; a burst under way is dropped.
  bool holdFire = false;

  // A shown bullet carrying a SoldierBullet, or null when none can be had.
  std::function<GameObject*()> requestBullet;
  // A bullet met an object with `bulletTag`.
  std::function<void(float damage)> onTargetHit;
  // Each shot as it leaves: from the eye along the line it flies (for its flash and sound).
  std::function<void(Vec3 from, Vec3 dir)> onFire;

  int shotsFired = 0;
  int burstsFired = 0;  // bursts fired to the end

  SoldierGun() = default;
  SoldierGun(const SoldierGun&) = default;
  ~SoldierGun() override;

  void awake() override;
  void fixedUpdate() override;

  // Whether the target is in range, inside the cone and in clear sight now.
  bool seesTarget() const;
  // seesTarget() with the line of sight cast every `sightSteps` fixed steps (a reaction time
  // of a tenth of a second); range and view cone are checked each time. The senses and the gun
  // both ask.
  bool seesTargetThisStep() const;
  int sightSteps = 5;
  // Whether a shot from `from` would reach `to` (the target, or the empty spot it stood on)
  // without meeting anything solid first.
  bool clearLine(Vec3 from, Vec3 to) const;
  // The spread, in degrees, a shot at this distance at a target this fast gets.
  float spreadAt(float distance, float targetSpeed) const;
  // The target's velocity as the gun has tracked it over the last physics steps.
  Vec3 targetVelocity() const { return targetVelocity_; }
  // The direction the last bullet left in.
  Vec3 lastShotDirection() const { return lastShot_; }

 private:
  Vec3 eye() const;
  Vec3 aimPoint() const;
  void trackTarget(float dt);
  void fire();
  void takeRelay();
  static void relayHit(int slot, uint32_t generation, float damage);

  // Bullets report a hit back through the gun that fired them, by its slot in a table: a copy
  // of the scene's hook in every bullet would cost an allocation a shot. A copied gun gets a
  // slot of its own.
  struct Relay {
    int slot = -1;
    uint32_t generation = 0;
    Relay() = default;
    Relay(const Relay&) {}
    Relay& operator=(const Relay&) { return *this; }
  };
  Relay relay_;
  float cooldown_ = 0;
  bool sawTarget_ = false;
  // In range and inside the view cone; with where it looked from and at.
  bool inView(Vec3& from, Vec3& at) const;
  float cosHalfView() const;

  // Each for the input it was worked out for; the first is one never asked about.
  mutable float cosHalfFor_ = -1;  // a negative cone sees nothing
  mutable float cosHalf_ = 1;
  float blend(float dt);  // how far the tracked velocity moves to a new reading in dt
  float blendDt_ = 0;     // no step tracks nothing
  float blend_ = 0;
  // A soldier holding its aim on a target that stands still asks for the same two headings
  // step after step: they are worked out again only for a new line or a new rotation.
  class Headings {
   public:
    float of(Vec3 line);      // of a flat line, degrees
    float of(Quat rotation);  // its Euler y
   private:
    bool lineKnown_ = false, rotationKnown_ = false;
    Vec3 line_{};
    float lineHeading_ = 0;
    Quat rotation_{};
    float rotationHeading_ = 0;
  };
  Headings heading_;
  mutable long long lineStep_ = -1;
  mutable bool line_ = false;
  mutable long long answerStep_ = -1;
  mutable bool answer_ = false;
  int burstShots_ = 0;
  Vec3 lastShot_{};
  Vec3 targetVelocity_{};
  Vec3 lastTargetAt_{};
  const Transform* tracked_ = nullptr;
};

}  // namespace engine
