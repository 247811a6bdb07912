/*
 * Steers a physics-driven shot and manages the effect copies it borrows from Kavrex_SimplePool.
 * onEnable() takes a trail and, if set, a muzzle effect; fixedUpdate() looks ahead for a hit,
 * spawns the impact and returns the shot. Hiding the shot leads to onDisable(), which schedules
 * the return of the trail and impact by method name through callMethod().
 */
#include "combat/SweptProjectile.h"

#include <algorithm>

#include "combat/Kavrex_SimplePool.h"
#include "kits/ShotSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using engine::GameObject;
using engine::Quat;
using engine::Ref;
using engine::Vec3;

void SweptProjectile::onEnable() {
  engine::Transform& t = transform();
  const Vec3 pos = t.position();
  const Quat rot = t.rotation();
  GameObject* trail = Kavrex_SimplePool::Spawn(projectileParticle, pos, rot);
  if (trail) trail->transform().setParent(&t);
  spprojectileParticle = trail;
  if (muzzleParticle) {
    spmuzzleParticle = Kavrex_SimplePool::Spawn(muzzleParticle, pos, rot);
    invoke("impactspmuzzleParticle", kMuzzleSeconds);
  }
}

void SweptProjectile::fixedUpdate() {
  auto* rb = gameObject().getComponent<engine::Rigidbody>();
  if (!rb) return;
  engine::Transform& t = transform();
  const Vec3 v = rb->velocity();
  const float speed = v.length();
  // A zero velocity has no direction to face, so the last rotation is kept.
  if (speed != 0) t.setRotation(Quat::lookRotation(v));

  const auto* sphere = gameObject().getComponent<engine::SphereCollider>();
  const float radius = sphere ? sphere->radius() : colliderRadius;
  const float dt = engine::time::deltaTime();
  Vec3 dir = v;
  if (rb->useGravity()) dir += engine::Physics::gravity() * dt;
  const float len = dir.length();
  dir = len <= 1e-5f ? Vec3::zero() : dir / len;
  // At 50 units a second and a step of 0.02 s the sweep reaches 1 unit ahead; gravity has bent its
  // direction but adds nothing to its length.
  const float reach = speed * dt;

  engine::RaycastHit hit;
  if (!engine::Physics::sphereCast(t.position(), radius, dir, hit, reach)) return;
  // With the default offset, a hit on flat ground at height 0 puts both shot and impact at 0.15.
  const Vec3 stop = hit.point + hit.normal * collideOffset;
  t.setPosition(stop);
  spimpactParticle =
      Kavrex_SimplePool::Spawn(impactParticle, stop, Quat::fromToRotation(Vec3::up(), hit.normal));
  Kavrex_SimplePool::Despawn(gameObject());
}

void SweptProjectile::onDisable() {
  const engine::ShotSource* source = engine::ShotSource::current();
  const bool rocketOut = source && source->rocketOut();
  // This early exit also leaves the velocity untouched, so a launcher that reuses the shot has to
  // reset it.
  if (rocketOut && !vehicleControlRocket) return;
  if (auto* rb = gameObject().getComponent<engine::Rigidbody>()) rb->setVelocity(Vec3::zero());
  const float delay = rocketOut ? kRocketReturnSeconds : kReturnSeconds;
  invoke("imapctParticle", delay);
  invoke("imapctspprojectileParticle", delay);
}

void SweptProjectile::impactspmuzzleParticle() {
  // The reference is emptied afterwards so that a repeated call passes null, which the pool
  // ignores, rather than hiding a copy already lent to another user.
  Kavrex_SimplePool::Despawn(spmuzzleParticle);
  spmuzzleParticle = nullptr;
}

void SweptProjectile::imapctParticle() {
  Kavrex_SimplePool::Despawn(spimpactParticle);
  spimpactParticle = nullptr;
}

void SweptProjectile::imapctspprojectileParticle() {
  Kavrex_SimplePool::Despawn(spprojectileParticle);
  spprojectileParticle = nullptr;
}

bool SweptProjectile::callMethod(std::string_view name) {
  using S = SweptProjectile;
  // These strings must match the names given to invoke() above, spelling included.
  return dispatch(this, name,
                  {{"impactspmuzzleParticle", &S::impactspmuzzleParticle},
                   {"imapctParticle", &S::imapctParticle},
                   {"imapctspprojectileParticle", &S::imapctspprojectileParticle}});
}
