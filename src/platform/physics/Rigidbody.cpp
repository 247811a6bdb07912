/*
 * Keeps a body's settings and velocities and reports accepted changes to the physics world.
 * onEnable registers the body with the PhysicsWorld service, and onDisable or the destructor takes
 * it out. Calls through world_ are guarded, so the setters also work while it is null and then
 * just store the value.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

// pendingForce_, world_ and proxy_ are left at their defaults, so a copy starts unregistered and
// without the force gathered by its source.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Behaviour(o),
      mass_(o.mass_),
      velocity_(o.velocity_),
      angularVelocity_(o.angularVelocity_),
      useGravity_(o.useGravity_),
      isKinematic_(o.isKinematic_),
      freezeRotation_(o.freezeRotation_) {}

Rigidbody::~Rigidbody() {
  if (world_) world_->removeBody(*this);
}

void Rigidbody::changed() {
  if (world_) world_->bodyChanged(*this);
}

void Rigidbody::setMass(float m) {
  // NaN compares false with everything, so m <= 0 alone would let it through.
  if (!std::isfinite(m) || m <= 0) {
    log::warning("Rigidbody mass must be finite and above zero; kept " + std::to_string(mass_) +
                 ".");
    return;
  }
  if (m == mass_) return;
  mass_ = m;
  changed();
}

void Rigidbody::setVelocity(Vec3 v) {
  if (!v.isFinite()) {
    log::warning("Rigidbody velocity must be finite; kept the old one.");
    return;
  }
  velocity_ = v;
  // Reported even when the value is unchanged, unlike the mass and the flags.
  if (world_) world_->bodyVelocityChanged(*this);
}

void Rigidbody::setAngularVelocity(Vec3 w) {
  if (!w.isFinite()) {
    log::warning("Rigidbody angular velocity must be finite; kept the old one.");
    return;
  }
  angularVelocity_ = w;
  if (world_) world_->bodyVelocityChanged(*this);
}

void Rigidbody::setUseGravity(bool on) {
  if (on == useGravity_) return;
  useGravity_ = on;
  changed();
}

void Rigidbody::setIsKinematic(bool on) {
  if (on == isKinematic_) return;
  isKinematic_ = on;
  changed();
}

void Rigidbody::setFreezeRotation(bool on) {
  if (on == freezeRotation_) return;
  freezeRotation_ = on;
  changed();
}

void Rigidbody::addForce(Vec3 force) {
  if (!force.isFinite()) {
    log::warning("Rigidbody force must be finite; ignored.");
    return;
  }
  // Dropped here, not kept for later.
  if (!world_ || isKinematic_) return;
  // Calls add up: (1, 0, 0) then (2, 0, 0) leaves (3, 0, 0) pending.
  pendingForce_ += force;
}

bool Rigidbody::isSleeping() const {
  return world_ && world_->bodySleeping(*this);
}

void Rigidbody::wakeUp() {
  if (world_) world_->wakeBody(*this);
}

void Rigidbody::onEnable() {
  engine().service<PhysicsWorld>().addBody(*this);
}

void Rigidbody::onDisable() {
  if (world_) world_->removeBody(*this);
}

}  // namespace engine
