#include "kits/SoldierHealth.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace engine {

void SoldierHealth::takeDamage(float damage, float force, Vec3 direction) {
  if (dead_) return;
  lastHitForce = force;
  lastHitDirection = direction;
  health -= damage;
  if (health <= 0) die();
}

void SoldierHealth::instantDeath() {
  health = 0;
  if (!dead_) die();
}

void SoldierHealth::die() {
  dead_ = true;
  if (Animator* a = animator.get()) a->play(deathState);
  fallDown();
  onDeath.invoke(*this);
}

// The body falls where it stood and stops being something to shoot at or walk into: a standing
// corpse with live hit boxes would take the shots meant for whoever spawns behind it.
void SoldierHealth::fallDown() {
  std::vector<Collider*> colliders;
  gameObject().getComponentsInChildren(colliders, /*includeInactive=*/true);
  for (Collider* c : colliders) c->setEnabled(false);
  Transform& t = transform();
  t.setRotation(t.rotation() * Quat::euler({-90, 0, 0}));
}

}  // namespace engine
