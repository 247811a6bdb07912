/*
 * Player contacts switch the animator's Attack flag and the in-range state, while the physics and
 * frame clocks advance one shared timer. Entering and leaving both zero that timer, and
 * fixedUpdate() restarts it when the attack time is reached. Attack() and EnableCustomBullet() can
 * also be reached by name through callMethod().
 */
#include "world/Trelmo_EnemyAttack.h"

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/fx/ParticleSystem.h"
#include "world/Trelmo_EnemyMovement.h"

void Trelmo_EnemyAttack::setAttack(bool on) const {
  // The animator is borrowed from the health component; with either missing, the call does
  // nothing.
  const Trelmo_EnemyHealth* h = enemyHealth.get();
  if (engine::Animator* a = h ? h->anim.get() : nullptr) a->setBool("Attack", on);
}

void Trelmo_EnemyAttack::onTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  timer = 0;
  playerInRange = true;
  setAttack(true);
}

void Trelmo_EnemyAttack::onTriggerExit(engine::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  timer = 0;
  playerInRange = false;
  setAttack(false);
}

void Trelmo_EnemyAttack::fixedUpdate() {
  if (!playerInRange || isShoot) return;
  const Trelmo_EnemyHealth* h = enemyHealth.get();
  const float attackTime = h ? h->data().attackTime : EnemyData{}.attackTime;
  // The cycle restarts only while the enemy has health left; otherwise the timer keeps growing
  // until the player enters or leaves.
  if (timer >= attackTime && h && h->currentHealth > 0)
    timer = 0;
  else
    timer += engine::time::fixedDeltaTime();
}

// The timer also runs on the frame clock, in and out of range.
void Trelmo_EnemyAttack::update() {
  // With the player in range both clocks add to the timer, so an attackTime of 2 passes in about
  // one second.
  timer += engine::time::deltaTime();
}

void Trelmo_EnemyAttack::Attack() {
  setAttack(true);
}

void Trelmo_EnemyAttack::EnableCustomBullet() {
  startCoroutine(customBullet());
}

engine::Co Trelmo_EnemyAttack::customBullet() {
  engine::GameObject* g = projectile.get();
  engine::ParticleSystem* ps = g ? g->getComponent<engine::ParticleSystem>() : nullptr;
  if (!ps) co_return;
  ps->play();
  co_await engine::WaitSeconds{ps->duration};
}

bool Trelmo_EnemyAttack::callMethod(std::string_view name) {
  return dispatch(this, name,
                  {{"Attack", &Trelmo_EnemyAttack::Attack},
                   {"EnableCustomBullet", &Trelmo_EnemyAttack::EnableCustomBullet}});
}
