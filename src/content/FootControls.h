#pragma once
// The keyboard's part of the forms on foot: X presses the virtual "Fly" button, which the
// attacks hand to the movement kit as the on-screen FLY button does. Space, H and G are read as
// keys by the attacks themselves.
#include "platform/core/Behaviour.h"
#include "platform/core/Input.h"

namespace content {

class FootControls : public engine::Behaviour {
 public:
  static constexpr int kJumpKey = engine::key::Space;
  static constexpr int kFlyKey = engine::key::X;
  static constexpr const char* kFlyButton = "Fly";

  void update() override;
  void onDisable() override;

 private:
  bool pressing_ = false;
};

}  // namespace content
