#pragma once
// What a tactical soldier's death means to the game: the two shared death effects, the level's
// kill count, the score and a death cry. Sits on the soldier beside its health.
#include "kits/SoldierHealth.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class SoldierDeathHandler : public engine::Behaviour {
 public:
  static constexpr float kEffectSeconds = 1.5f;

  // The soldier's health; found on this object or above it when not set.
  engine::Ref<engine::SoldierHealth> health;

  void awake() override;

  void onSoldierDeath();

 private:
  static void playEffect(engine::GameObject* effect);
  static engine::Co effectSequence(engine::Ref<engine::GameObject> effect);
};
