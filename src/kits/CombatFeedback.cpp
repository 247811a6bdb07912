#include "kits/CombatFeedback.h"

#include "kits/Damageable.h"
#include "kits/FootGunTarget.h"
#include "kits/HitBox.h"

namespace engine {

AimTarget classifyAimTarget(const GameObject* hit) {
  if (!hit) return AimTarget::Nothing;
  // A collider often sits on a part of the target; its kind is on it or above it.
  for (const Transform* t = &hit->transform(); t; t = t->parent()) {
    const GameObject& g = t->gameObject();
    if (g.compareTag(HitBox::kTag) || g.getComponent<HitBox>()) return AimTarget::Soldier;
    if (g.compareTag("Chaser") || g.getComponent<FootGunTarget>()) return AimTarget::Chaser;
    if (g.compareTag("Traffic")) return AimTarget::Traffic;
    if (g.compareTag("Building") || g.getComponent<Damageable>()) return AimTarget::Building;
  }
  return AimTarget::Ground;
}

}  // namespace engine
