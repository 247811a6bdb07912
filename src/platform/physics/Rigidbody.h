#pragma once
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace engine {

class PhysicsWorld;

// A simulated body. Colliders on its object and on children without a body of their own make up
// its shape. Dynamic bodies move under gravity, forces and contacts and write their pose back to
// the transform after each step; kinematic bodies follow their transform and push dynamic ones.
// The body turns about its transform's origin.
class Rigidbody final : public Behaviour {
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody& o);
  ~Rigidbody() override;

  float mass() const { return mass_; }
  // Non-finite or non-positive masses are refused with a warning.
  void setMass(float m);
  Vec3 velocity() const { return velocity_; }
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const { return angularVelocity_; }  // radians per second
  void setAngularVelocity(Vec3 w);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  bool isKinematic() const { return isKinematic_; }
  void setIsKinematic(bool on);
  bool freezeRotation() const { return freezeRotation_; }
  void setFreezeRotation(bool on);

  // Standard force mode: at the next step the velocity changes by force × step ÷ mass. Ignored
  // for kinematic bodies and while the body takes no part in physics.
  void addForce(Vec3 force);
  bool isSleeping() const;
  void wakeUp();

  void onEnable() final;
  void onDisable() final;

 private:
  friend class PhysicsWorld;
  void changed();
  float mass_ = 1;
  Vec3 velocity_{};
  Vec3 angularVelocity_{};
  Vec3 pendingForce_{};
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool freezeRotation_ = false;
  PhysicsWorld* world_ = nullptr;
  int32_t proxy_ = -1;
};

}  // namespace engine
