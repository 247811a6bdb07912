#include "combat/Kavrex_Projectile.h"

#include "combat/Kavrex_SimplePool.h"
#include "kits/ShotSource.h"
#include "platform/anim/Tweens.h"
#include "platform/core/Engine.h"

using engine::GameObject;
using engine::Ref;

namespace {

// The aim ray is on a soldier: the soldier's own blasts stand in for the impact.
bool aimOnSoldier() {
  const engine::ShotSource* source = engine::ShotSource::current();
  return source && source->aimOnSoldier();
}

engine::Transform* shotParent() {
  const engine::ShotSource* source = engine::ShotSource::current();
  return source ? source->shotParent() : nullptr;
}

// A pooled copy at the pose, under `parent` when there is one.
Ref<GameObject> spawnUnder(const Ref<GameObject>& tmpl, engine::Vec3 pos, engine::Quat rot,
                           engine::Transform* parent) {
  GameObject* copy = Kavrex_SimplePool::Spawn(tmpl, pos, rot);
  if (copy && parent) copy->transform().setParent(parent);
  return Ref<GameObject>(copy);
}

}  // namespace

void Kavrex_Projectile::onEnable() {
  engine::Transform& t = transform();
  const engine::Vec3 pos = t.position();
  const engine::Quat rot = t.rotation();
  spprojectileParticle = spawnUnder(projectileParticle, pos, rot, &t);
  engine::Transform* bullets = shotParent();
  if (bullets) t.setParent(bullets);
  spmuzzleParticle = muzzleParticle ? spawnUnder(muzzleParticle, pos, rot, bullets) : nullptr;

  const engine::ShotSource* source = engine::ShotSource::current();
  const engine::Transform* marker = source ? source->aimMarker() : nullptr;
  const engine::Vec3 target = marker ? marker->position() : pos;
  // A raw `this` keeps the callback within the tween's small-buffer storage (no allocation per
  // shot); onDestroy kills the tween before `this` can dangle.
  engine().service<engine::Tweens>().moveTo(t, target, kFlightSeconds).onComplete([this] {
    land();
  });
}

void Kavrex_Projectile::land() {
  Kavrex_SimplePool::Despawn(gameObject());
  Kavrex_SimplePool::Despawn(spmuzzleParticle);
  spmuzzleParticle = nullptr;
  Kavrex_SimplePool::Despawn(spprojectileParticle);
  spprojectileParticle = nullptr;
  if (!aimOnSoldier())
    spimpactParticle =
        spawnUnder(impactParticle, transform().position(), transform().rotation(), shotParent());
}

void Kavrex_Projectile::onDisable() {
  if (!aimOnSoldier()) invoke("ImpactParticle", kImpactSeconds);
}

void Kavrex_Projectile::onDestroy() {
  if (auto* tw = engine().findService<engine::Tweens>()) tw->kill(transform());
}

void Kavrex_Projectile::ImpactParticle() {
  Kavrex_SimplePool::Despawn(spimpactParticle);
  spimpactParticle = nullptr;
}

bool Kavrex_Projectile::callMethod(std::string_view name) {
  return dispatch(this, name, {{"ImpactParticle", &Kavrex_Projectile::ImpactParticle}});
}
