#pragma once
// A tactical soldier's health. Hit boxes on the body pass damage here; the soldier dies once,
// when health reaches zero or on instantDeath(): its colliders and its navigation agent go off,
// the body starts to fall (over `fallSeconds`, away from the last hit), and then it tells
// whoever listens.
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
        deathState(o.deathState),
        fallSeconds(o.fallSeconds) {}

  float maxHealth = 100;
  float health = 100;
  // Optional; plays `deathState` when the soldier dies.
  Ref<Animator> animator;
  std::string deathState = "Death";
  // How long the body takes to fall flat; 0 drops it at once.
  float fallSeconds = 0.5f;

  // The last hit's push, for the death pose.
  float lastHitForce = 0;
  Vec3 lastHitDirection{};

  // Raised once, after the soldier's own death handling.
  Event<SoldierHealth&> onDeath;

  void awake() override { health = maxHealth; }
  void update() override;

  // Ignored once dead.
  void takeDamage(float damage, float force, Vec3 direction);
  // Health to zero and death, whatever the health was.
  void instantDeath();
  bool isDead() const { return dead_; }
  // Dead and lying flat.
  bool isDown() const { return dead_ && fallLeft_ <= 0; }

 private:
  void die();
  void fallDown();
  void pose(float t);
  bool dead_ = false;
  float fallLeft_ = 0;
  Quat standing_{};
  Quat lying_{};
};

}  // namespace engine
