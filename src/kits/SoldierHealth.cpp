#include "kits/SoldierHealth.h"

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
  onDeath.invoke(*this);
}

}  // namespace engine
