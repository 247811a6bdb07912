/*
 * Toggles the hammer and launches shoulder rockets, coping with scene references that may be
 * empty. missile() plays the shot animation, raises rocketMarked and shows the carried rocket;
 * shootMissle() takes a pooled copy of the selected template and pushes it towards the aim point;
 * rocketOff() hides the carried rocket again. Each hook works on its own, and the order between
 * them comes from the callers.
 */
#include "combat/Kavrex_WeaponSystem.h"

#include "combat/Kavrex_SimplePool.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

Kavrex_WeaponSystem* Kavrex_WeaponSystem::instance = nullptr;

void Kavrex_WeaponSystem::awake() {
  instance = this;
}

void Kavrex_WeaponSystem::onDestroy() {
  // A newer instance may have taken the slot in awake(), so only the current holder clears it.
  if (instance == this) instance = nullptr;
}

bool Kavrex_WeaponSystem::callMethod(std::string_view name) {
  return dispatch(this, name,
                  {{"Aim", &Kavrex_WeaponSystem::Aim},
                   {"missile", &Kavrex_WeaponSystem::missile},
                   {"shootMissle", &Kavrex_WeaponSystem::shootMissle},
                   {"rocketOff", &Kavrex_WeaponSystem::rocketOff}});
}

void Kavrex_WeaponSystem::Aim() {
  engine::Animator* anim = m_Animator.get();
  // The animator's own flag is the state of the toggle; without an animator the hammer is only
  // ever shown here.
  if (anim && anim->getBool("aiming")) {
    anim->setBool("aiming", false);
    if (GameObject* h = Hammer.get()) h->setActive(false);
    return;
  }
  if (anim) {
    anim->setBool("aiming", true);
    anim->setTrigger("throw");
  }
  if (GameObject* h = Hammer.get()) h->setActive(true);
}

void Kavrex_WeaponSystem::missile() {
  if (engine::Animator* anim = m_Animator.get()) anim->play("shoot1");
  rocketMarked.invoke();
  if (GameObject* r = rocket.get()) r->setActive(true);
}

void Kavrex_WeaponSystem::shootMissle() {
  const engine::Transform* from = kRocketSpawn < static_cast<int>(spawnPosition.size())
                                      ? spawnPosition[kRocketSpawn].get()
                                      : nullptr;
  // Both bounds are checked because a negative index cast to size_t would become huge.
  GameObject* tmpl = currentMissle >= 0 && currentMissle < static_cast<int>(projectiles.size())
                         ? projectiles[static_cast<size_t>(currentMissle)].get()
                         : nullptr;
  if (!from || !tmpl) {
    engine::log::error(!from ? "Kavrex_WeaponSystem: no rocket launch point (spawnPosition[2])."
                             : "Kavrex_WeaponSystem: no rocket template at currentMissle.");
    return;
  }
  // Refreshes the aim point just before it is read; with no aimRay set, whatever point hit already
  // holds is used.
  if (aimRay) aimRay(hit);
  const Vec3 start = from->position();
  const Vec3 target = hit.point;
  const Vec3 to = target - start;
  const float len = to.length();
  // From (0, 1, 0) to (0, 1, 10) the length is 10 and the direction (0, 0, 1); below 1e-5 it stays
  // zero instead of dividing by almost nothing.
  const Vec3 dir = len <= 1e-5f ? Vec3::zero() : to / len;
  GameObject* r = Kavrex_SimplePool::Spawn(tmpl, start, Quat::lookRotation(dir, Vec3::up()));
  if (!r) return;
  // The push below follows the rocket's forward axis, so it has to face the target first.
  r->transform().lookAt(target);
  lastRocket_ = r;
  if (auto* body = r->getComponent<engine::Rigidbody>()) {
    // A pooled rocket can come back still moving (its pool keeps it as it was); each launch is
    // one push from rest.
    body->setVelocity(Vec3::zero());
    body->setAngularVelocity(Vec3::zero());
    body->addForce(r->transform().forward() * speed);
  }
}

void Kavrex_WeaponSystem::rocketOff() {
  if (GameObject* r = rocket.get()) r->setActive(false);
}
