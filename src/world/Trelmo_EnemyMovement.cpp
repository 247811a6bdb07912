#include "world/Trelmo_EnemyMovement.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "player/Kavrex_GameManger.h"
#include "world/Health.h"

namespace {

const engine::Transform* playerBody() {
  const Kavrex_GameManger* gm = Kavrex_GameManger::instance;
  return gm ? gm->playerComponent.player.get() : nullptr;
}

}  // namespace

void Trelmo_EnemyMovement::awake() {
  if (!enemyHealth) enemyHealth = gameObject().getComponent<Trelmo_EnemyHealth>();
  if (!nav) nav = gameObject().getComponent<engine::NavMeshAgent>();
  engine::NavMeshAgent* agent = nav.get();
  if (!agent) {
    engine::log::error("Trelmo_EnemyMovement on \"" + gameObject().name +
                       "\": no navigation agent; the enemy stands.");
    return;
  }
  if (const Trelmo_EnemyHealth* h = enemyHealth.get()) agent->speed = h->data().speed;
}

void Trelmo_EnemyMovement::update() {
  if (!isWalking) return;
  const engine::Transform* player = playerBody();
  if (!player) return;
  const engine::Vec3 target = player->position();
  const Trelmo_EnemyHealth* h = enemyHealth.get();
  // Health::lastHealth() still answers after the player's health object is gone, so a player
  // who died in a vehicle stays dead to the chasers.
  if (h && !h->isDead && Health::lastHealth() > 0) {
    if (engine::NavMeshAgent* agent = nav.get()) {
      if (agent->isActiveAndEnabled()) agent->setDestination(target);
      if (agent->remainingDistance() <= agent->stoppingDistance && !inAir)
        transform().lookAt(target);
    }
  }
  if (isStill) transform().lookAt(target);
}
