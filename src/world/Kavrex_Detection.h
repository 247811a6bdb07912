#pragma once
// A contact zone on the player: touching kills soldiers, wrecks traffic, and damages buildings
// (on foot only).
#include "platform/core/Behaviour.h"
#include "platform/physics/Collider.h"

class Kavrex_Detection : public engine::Behaviour {
 public:
  static constexpr float kBuildingDamage = 30;

  void onTriggerEnter(engine::Collider& other) override;
};
