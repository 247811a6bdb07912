/*
 * Ties a collider to the physics world: enabling registers it, disabling or destroying removes it,
 * and shape changes are passed on only while world_ is set.
 */
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

Collider::~Collider() {
  // No exit events are asked for, since they would refer to a dying collider.
  if (world_) world_->removeCollider(*this, false);
}

void Collider::setIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  shapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  return world_ ? world_->attachedBody(*this) : nullptr;
}

void Collider::onEnable() {
  engine().service<PhysicsWorld>().addCollider(*this);
}

void Collider::onDisable() {
  if (world_) world_->removeCollider(*this);
}

void Collider::shapeChanged() {
  if (world_) world_->colliderChanged(*this);
}

}  // namespace engine
