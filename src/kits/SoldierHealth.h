#pragma once
// A tactical soldier's health. Hit boxes on the body pass damage here; the soldier dies once,
// when health reaches zero or on instantDeath(): it falls, its colliders go off, and then it
// tells whoever listens.
#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

class SoldierHealth : public Behaviour {
 public:
  SoldierHealth() = default;
  // A copy (an instantiated soldier) starts without listeners: each copy's own listeners
  // subscribe to it, so a template's listeners never hear about its copies' deaths.
  SoldierHealth(const SoldierHealth& o)
      : Behaviour(o),
        maxHealth(o.maxHealth),
        health(o.health),
        animator(o.animator),
        deathState(o.deathState) {}

  float maxHealth = 100;
  float health = 100;
  // Optional; plays `deathState` when the soldier dies.
  Ref<Animator> animator;
  std::string deathState = "Death";

  // The last hit's push, for the death pose.
  float lastHitForce = 0;
  Vec3 lastHitDirection{};

  // Raised once, after the soldier's own death handling.
  Event<SoldierHealth&> onDeath;

  void awake() override { health = maxHealth; }

  // Ignored once dead.
  void takeDamage(float damage, float force, Vec3 direction);
  // Health to zero and death, whatever the health was.
  void instantDeath();
  bool isDead() const { return dead_; }

 private:
  void die();
  void fallDown();
  bool dead_ = false;
};

}  // namespace engine
