#pragma once
// A plain timed splash: shows its screen for 8 s of game time, then opens the main menu.
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

class Splash : public engine::Behaviour {
 public:
  static constexpr float kSeconds = 8;
  engine::Ref<engine::GameObject> splashScreen;

  void start() override;
  engine::Co showThenLoad();
};
