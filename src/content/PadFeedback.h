#pragma once
// What a player on a gamepad gets besides the keys: the pause panel's legend names the pad's
// buttons while the pad is in use, and the pad rumbles when the player is hit (a short shake
// that grows with the damage) and when something of the level's blows up (its score goes up).
#include <optional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace content {

class PadLegend : public engine::Behaviour {
 public:
  static const char* const kPadKeys;
  engine::Ref<engine::Text> keys;
  std::string keyboardKeys;  // the text it had, shown while the keyboard is in use

  void update() override;
};

class PadRumble : public engine::Behaviour {
 public:
  static constexpr float kHitSeconds = 0.15f, kBlastStrength = 0.6f, kBlastSeconds = 0.3f;

  void update() override;

 private:
  std::optional<float> health_;
  std::optional<int> score_;
};

// The one line the scene needs: the legend follows the pad on `keys`.
void followPadInLegend(engine::Text& keys);

}  // namespace content
