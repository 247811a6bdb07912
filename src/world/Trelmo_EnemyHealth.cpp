#include "world/Trelmo_EnemyHealth.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/Log.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

namespace {

// Whole coins toward zero, held inside the store's integer range (a wild tuning value must not
// wrap the balance or be undefined to convert).
std::int32_t wholeCoins(float reward) {
  if (!std::isfinite(reward)) return 0;
  const double t = std::trunc(static_cast<double>(reward));
  if (t >= std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (t <= std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(t);
}

}  // namespace

const EnemyData& Trelmo_EnemyHealth::data() const {
  static const EnemyData defaults;
  return enemyData ? *enemyData : defaults;
}

engine::NavMeshAgent* Trelmo_EnemyHealth::agent() const {
  return gameObject().getComponent<engine::NavMeshAgent>();
}

void Trelmo_EnemyHealth::setBar(float fill) const {
  if (engine::Image* bar = healthBar.get()) bar->setFillAmount(fill);
}

void Trelmo_EnemyHealth::awake() {
  if (!enemyData)
    engine::log::error("Trelmo_EnemyHealth on \"" + gameObject().name +
                       "\": no EnemyData; using the default tuning.");
  if (!healthBar)
    engine::log::error("Trelmo_EnemyHealth on \"" + gameObject().name + "\": no health bar.");
  currentHealth = data().health;
  if (engine::AudioSource* a = enemyAudio.get()) hitClip = a->clip;
}

void Trelmo_EnemyHealth::onEnable() {
  if (engine::AudioSource* a = enemyAudio.get()) a->clip = hitClip;
  isDead = false;
  currentHealth = data().health;
  if (engine::Image* bar = healthBar.get()) {
    bar->gameObject().setActive(true);
    bar->setFillAmount(1);
  }
  if (engine::NavMeshAgent* nav = agent()) nav->setEnabled(true);
}

void Trelmo_EnemyHealth::TakeDamage(float amount) {
  if (isDead) return;
  startCoroutine(hitWait(amount));
}

engine::Co Trelmo_EnemyHealth::hitWait(float amount) {
  co_await engine::WaitSeconds{kHitDelay};
  // The test comes before the damage: the hit that empties the health leaves the enemy standing
  // and the next one to land kills it. A hit queued before the death still lands.
  if (currentHealth <= 0 && !isDead) {
    Death();
    co_return;
  }
  currentHealth -= amount;
  setBar(currentHealth / data().health);
  if (engine::ParticleSystem* ps = hitParticles.get()) {
    ps->gameObject().setActive(true);
    ps->play();
  }
}

void Trelmo_EnemyHealth::Death() {
  isDead = true;
  if (engine::Image* bar = healthBar.get()) bar->gameObject().setActive(false);
  if (engine::Animator* a = anim.get()) a->play("Death");
  StartSinking();
}

void Trelmo_EnemyHealth::StartSinking() {
  if (engine::ParticleSystem* ps = deathParticle.get()) ps->play();
  if (engine::NavMeshAgent* nav = agent()) nav->setEnabled(false);
  ProgressStore::current().addInt(progresskeys::kCoins, wholeCoins(data().rewardcoins));
  startCoroutine(IEnumerator());
}

engine::Co Trelmo_EnemyHealth::IEnumerator() {
  co_await engine::WaitSeconds{deathtime};
  gameObject().setActive(false);
  TotDone = true;
}
