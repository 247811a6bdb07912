#include "world/Trelmo_EnemyMovement.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "player/Kavrex_GameManger.h"
#include "world/Health.h"

namespace {

// The body the player is in: the camera's follow marker rides on it. The robot body alone
// would send the chasers to where the robot got into a car, while the car drives off.
const engine::Transform* playerBody() {
  const Kavrex_GameManger* gm = Kavrex_GameManger::instance;
  if (!gm) return nullptr;
  if (const engine::GameObject* marker = gm->target.get(); marker && marker->transform().parent())
    return &marker->transform();
  return gm->playerComponent.player.get();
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
  const Trelmo_EnemyHealth* h = enemyHealth.get();
  // Health::lastHealth() still answers after the player's health object is gone, so a player
  // who died in a vehicle stays dead to the chasers.
  const bool chase = h && !h->isDead && Health::lastHealth() > 0;
  // An idle chaser has no need of where the player is.
  if (!chase && !isStill) return;
  const engine::Transform* player = playerBody();
  if (!player) return;
  const engine::Vec3 target = player->position();
  if (chase) {
    if (engine::NavMeshAgent* agent = nav.get()) {
      if (agent->isActiveAndEnabled()) agent->setDestination(target);
      if (agent->remainingDistance() <= agent->stoppingDistance && !inAir)
        transform().lookAt(target);
    }
  }
  if (isStill) transform().lookAt(target);
}
