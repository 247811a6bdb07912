/*
 * Each physics step casts a ray over just the stretch the bullet is about to cover, so a fast one
 * cannot jump past a thin collider between two positions.
 */
#include "kits/SoldierBullet.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"

namespace engine {

void SoldierBullet::launch(Vec3 from, Vec3 direction, float s, float reach) {
  transform().setPosition(from);
  direction_ = direction.normalized();
  speed = s;
  maxDistance = reach;
  travelled_ = 0;
  flying_ = true;
}

void SoldierBullet::finish() {
  flying_ = false;
  gameObject().setActive(false);
}

void SoldierBullet::fixedUpdate() {
  if (!flying_) return;
  const float step = speed * engine().time().deltaTime;
  const Vec3 at = transform().position();
  RaycastHit hit;
  if (Physics::raycast(at, direction_, hit, step, hitMask)) {
    GameObject* g = hit.gameObject();
    if (g && g->tag == tag && onHit) onHit(damage);
    finish();
    return;
  }
  transform().setPosition(at + direction_ * step);
  travelled_ += step;
  // Tested after the move, so the flight may overshoot: steps of 1.2 with a reach of 100 end at
  // 100.8.
  if (travelled_ >= maxDistance) finish();
}

}  // namespace engine
