#pragma once
// A ray-cast vehicle on the dynamic Rigidbody of the same object: each wheel is a ray down from
// its connection point that carries a spring and damper, drives, brakes and grips sideways. The
// body's colliders make the chassis, so it hits buildings, traffic and soldiers like any body.
//
// Wheels are stepped with the physics step, before the bodies move, so a run repeats exactly for
// a fixed step. Two-wheelers set `upright`: the roll is then held at a lean into the turn
// (proportional to forward speed × steering) instead of being left to the wheels, which cannot
// balance a body on one line of contacts.
//
// Axes are the body's own: X right, Y up, Z forward. Steering is in degrees, positive to the right.
#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/physics/Physics.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

class RaycastVehicle final : public Behaviour {
 public:
  struct WheelSetup {
    Vec3 connection{};  // body-local top of the suspension
    float radius = 0.4f;
    float suspensionRestLength = 0.3f;
    bool steered = false;
    bool driven = true;
    bool handBrake = true;  // the hand brake acts on it
  };

  struct WheelState {
    Vec3 position{};  // world centre of the wheel
    Quat rotation{};  // world: the body's, steered, then spun about the axle
    bool grounded = false;
    Vec3 contactPoint{};
    Vec3 contactNormal{0, 1, 0};
    float slip = 0;         // 0 full grip .. 1 sliding
    float sideSpeed = 0;    // m/s across the wheel at its contact
    float spinDegrees = 0;  // rolled so far, positive rolling forward
    float steerDegrees = 0;
  };

  // Suspension and tyres, for every wheel added after they are set.
  float suspensionStiffness = 30;
  float suspensionCompression = 4.4f;  // damping while compressing
  float suspensionDamping = 2.3f;      // damping while relaxing
  float maxSuspensionTravel = 0.5f;    // metres
  float maxSuspensionForce = 60000;    // newtons per wheel
  float frictionSlip = 1.6f;           // grip: impulse before sliding per load
  float rollInfluence = 0.1f;          // 0: side grip cannot roll the body
  // What the wheel rays stand on; triggers never count.
  LayerMask groundMask = Physics::kDefaultRaycastLayers;

  // Two-wheelers: keep the body upright, leaning into turns.
  bool upright = false;
  float leanFactor = 0.12f;  // degrees of lean per (m/s × steering degree)
  float maxLeanDegrees = 40;
  float uprightRate = 10;  // per second: how fast the roll follows the wanted lean

  // Returns the wheel's index. Wheels may be added while driving; the chassis is rebuilt.
  int addWheel(const WheelSetup& setup);
  int wheelCount() const { return static_cast<int>(setups_.size()); }
  const WheelSetup& wheelSetup(int i) const { return setups_[i]; }
  const WheelState& wheel(int i) const { return states_[i]; }

  // This step's controls; they hold until set again. Non-finite values count as 0.
  void setEngineForce(float newtons);  // shared by the driven wheels; negative reverses
  void setBrake(float newtons);        // on each wheel, at most: a locked wheel slides instead
  void setHandBrake(float newtons);    // the hand-brake wheels, on top of the brake
  void setSteering(float degrees);     // steered wheels
  float engineForce() const { return engineForce_; }
  float brake() const { return brake_; }
  float handBrakeForce() const { return handBrake_; }
  float steering() const { return steering_; }

  // Along the body's forward axis, after the last step; negative reversing.
  float speed() const { return speed_; }
  float speedKmh() const { return speed_ * 3.6f; }
  bool grounded() const;
  int groundedWheels() const;
  float leanDegrees() const { return lean_; }  // positive leaning right
  // The body this vehicle drives, while both take part in physics.
  Rigidbody* body() const;

  void onEnable() override;
  void onDisable() override;
  ~RaycastVehicle() override;
  RaycastVehicle() = default;
  RaycastVehicle(const RaycastVehicle& o);

 private:
  friend class PhysicsWorld;
  std::vector<WheelSetup> setups_;
  std::vector<WheelState> states_;
  float engineForce_ = 0, brake_ = 0, handBrake_ = 0, steering_ = 0;
  float speed_ = 0, lean_ = 0;
  uint32_t wheelsVersion_ = 0;
  PhysicsWorld* world_ = nullptr;
  int32_t proxy_ = -1;
};

}  // namespace engine
