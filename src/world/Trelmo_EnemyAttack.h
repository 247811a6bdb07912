#pragma once
// The trigger volume round a chasing enemy: while the player is inside it the animator plays the
// attack, and a timer paces the attack cycles. The cycle drives the animation only.
#include "platform/core/Behaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "world/Trelmo_EnemyHealth.h"

class Trelmo_EnemyMovement;

class Trelmo_EnemyAttack : public engine::Behaviour {
 public:
  bool isSimpleBulletSpawn = false;              // unused
  engine::Ref<engine::GameObject> projectile;    // carries a particle system
  engine::Ref<engine::Transform> projectilePos;  // unused
  engine::Ref<Trelmo_EnemyHealth> enemyHealth;
  bool playerInRange = false;
  bool isShoot = false;  // while set the attack cycle holds
  float timer = 0;
  engine::Ref<Trelmo_EnemyMovement> EnemyMovement;  // unused

  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
  void fixedUpdate() override;
  void update() override;
  bool callMethod(std::string_view name) override;

  // Hooks for animation events and scene bindings.
  void Attack();
  void EnableCustomBullet();

 private:
  engine::Co customBullet();
  void setAttack(bool on) const;
};
