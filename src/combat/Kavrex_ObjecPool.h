/*
 * Makes the object that woke last reachable through a static pointer.
 */
#pragma once
// A registry of effect lists; nothing fills or reads them.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Kavrex_ObjecPool : public engine::Behaviour {
 public:
  static Kavrex_ObjecPool* instance;

  std::vector<engine::Ref<engine::GameObject>> projectile;
  std::vector<engine::Ref<engine::GameObject>> SpawnprojectileParticle;
  std::vector<engine::Ref<engine::GameObject>> SpawnmuzzleParticle;
  std::vector<engine::Ref<engine::GameObject>> SpawnimpactParticle;

  void awake() override { instance = this; }
  void onDestroy() override {
    // A later awake may have taken the pointer over; destroying the earlier object must then leave
    // it alone.
    if (instance == this) instance = nullptr;
  }
};
