#pragma once
// Sends a chasing enemy's agent after the player every frame, and turns the enemy to face the
// player once it is close (or always, for an enemy that stands still). A dead player is left
// alone.
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/nav/NavMeshAgent.h"
#include "world/Trelmo_EnemyHealth.h"

class Trelmo_EnemyMovement : public engine::Behaviour {
 public:
  engine::Ref<Trelmo_EnemyHealth> enemyHealth;
  engine::Ref<engine::NavMeshAgent> nav;
  bool isWalking = true;
  bool isStill = false;
  bool inAir = false;
  engine::Ref<engine::AudioSource> movingSound;  // unused

  void awake() override;
  void update() override;
};
