#pragma once
// A contact zone on the player: touching kills soldiers, wrecks traffic, damages buildings (on
// foot only), chasing enemies and the training dummy.
#include "platform/core/Behaviour.h"
#include "platform/physics/Collider.h"

class Kavrex_Detection : public engine::Behaviour {
 public:
  static constexpr float kBuildingDamage = 30;
  static constexpr float kEnemyDamage = 100;
  static constexpr int kDummyDamage = 100;

  void onTriggerEnter(engine::Collider& other) override;
};
