#include "kits/SoldierHealth.h"

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/RecycledHeap.h"
#include "platform/nav/NavMeshAgent.h"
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

// The body stops being something to shoot at or walk into at once: a falling corpse with live
// hit boxes would take the shots meant for whoever spawns behind it. Then it tips over about
// its feet, away from the shot that killed it (backwards when nothing pushed it).
void SoldierHealth::fallDown() {
  // From the recycling pool: a death in a fight should take nothing from the heap.
  std::pmr::vector<Collider*> colliders(recycled::containers());
  gameObject().getComponentsInChildren(colliders, /*includeInactive=*/true);
  for (Collider* c : colliders) c->setEnabled(false);
  std::pmr::vector<NavMeshAgent*> agents(recycled::containers());
  gameObject().getComponentsInChildren(agents, /*includeInactive=*/true);
  for (NavMeshAgent* a : agents) a->setEnabled(false);

  Transform& t = transform();
  standing_ = t.rotation();
  Vec3 away{lastHitDirection.x, 0, lastHitDirection.z};
  if (away.sqrLength() < 1e-8f) away = -t.forward();
  away.y = 0;
  if (away.sqrLength() < 1e-8f) away = -Vec3::forward();
  // Turning about up × away by a quarter turn lays the body's up along `away`.
  const Vec3 axis = cross(t.up(), away.normalized());
  lying_ =
      axis.sqrLength() < 1e-8f ? standing_ : (Quat::angleAxis(90, axis) * standing_).normalized();
  fallLeft_ = fallSeconds;
  pose(fallSeconds > 0 ? 0 : 1);
}

void SoldierHealth::pose(float t) {
  // Slow at first, then quicker, as a body that topples.
  transform().setRotation(Quat::slerp(standing_, lying_, t * t));
}

void SoldierHealth::update() {
  if (fallLeft_ <= 0) return;
  fallLeft_ -= engine().time().deltaTime;
  pose(fallLeft_ <= 0 ? 1 : 1 - fallLeft_ / fallSeconds);
}

}  // namespace engine
