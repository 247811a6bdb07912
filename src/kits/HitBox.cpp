/*
 * Tags its object on waking and passes each hit, scaled by the part's multiplier, to the linked
 * health.
 */
#include "kits/HitBox.h"

#include "platform/core/GameObject.h"

namespace engine {

void HitBox::awake() {
  gameObject().tag = kTag;
}

void HitBox::damage(float damage, float force, Vec3 direction) {
  if (SoldierHealth* h = health.get()) h->takeDamage(damage * damageMultiplier, force, direction);
}

}  // namespace engine
