/*
 * Turns the showing of an effect object into area damage, so a pooled effect hurts again on each
 * reuse. explode() reports the blast, gathers the colliders in reach and picks one damage path for
 * each, while hurt_ remembers who was already hit in this call.
 */
#include "combat/RocketBlast.h"

#include <algorithm>

#include "kits/CombatFeedback.h"
#include "kits/Damageable.h"
#include "kits/FootGunTarget.h"
#include "kits/HitBox.h"
#include "kits/SoldierHealth.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

using engine::Vec3;

void RocketBlast::onEnable() {
  // The position must be set before the object is shown, as the pool's Spawn does for reused
  // copies.
  explode(transform().position());
}

int RocketBlast::explode(Vec3 centre) {
  // Heard and felt like any other blast.
  engine::reportCombat([&](engine::CombatFeedback& f) { f.explosion(centre, radius, false); });
  engine::Physics::overlapSphere(centre, radius, found_, mask);
  hurt_.clear();
  // Each thing once: a building with several colliders, a soldier with several hit boxes.
  auto first = [&](const void* who) {
    if (std::find(hurt_.begin(), hurt_.end(), who) != hurt_.end()) return false;
    hurt_.push_back(who);
    return true;
  };
  for (engine::Collider* c : found_) {
    engine::GameObject& g = c->gameObject();
    if (auto* box = g.getComponent<engine::HitBox>()) {
      engine::SoldierHealth* h = box->health.get();
      // Keyed by the health, not the box: with three boxes in reach, only the first in found_
      // passes the damage on.
      if (h && first(h)) {
        const Vec3 away = g.transform().position() - centre;
        // A box right at the centre gives no direction, so it is pushed upwards.
        box->damage(damage, force, away.sqrLength() > 1e-10f ? away.normalized() : Vec3::up());
      }
    } else if (auto* d = g.getComponent<engine::Damageable>()) {
      if (first(d)) d->takeDamage(damage);
    } else if (auto* t = g.getComponent<engine::FootGunTarget>()) {
      if (first(t)) t->takeFootShot(damage);
    }
  }
  return static_cast<int>(hurt_.size());
}
