#pragma once
// The main menu scene: a 3D backdrop with the chosen robot turning on its stand, and the menu's
// panels (first panel, modes, levels with the robot chooser, shop, settings, exit, loading).
#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace content {

// Turns its object slowly about the vertical axis.
class Turntable : public engine::Behaviour {
 public:
  float degreesPerSecond = 20;
  void update() override;
};

// Keeps its text the same as another's (the shop's coins follow the first panel's).
class SameText : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> source;
  void update() override;
};

void buildMainMenu(engine::Engine& e);

}  // namespace content
