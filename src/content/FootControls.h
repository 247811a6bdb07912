#pragma once
// The robot's keys on foot that the movement kit leaves to the game: Space jumps (held, it
// climbs while flying) and one key toggles flight. Walking and looking come through the axes.
// Keys pressed while the game is stopped (pause, objective, end panels) do nothing.
#include "platform/core/Behaviour.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"

namespace engine {
class ThirdPersonController;
}

namespace content {

class FootControls : public engine::Behaviour {
 public:
  static constexpr int kJumpKey = engine::key::Space;
  static constexpr int kFlyKey = engine::key::X;

  engine::Ref<engine::ThirdPersonController> controller;

  void update() override;
};

}  // namespace content
