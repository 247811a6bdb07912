#pragma once
// Says what a power-up lock is when the player touches it or the mouse rests on it: its name and
// how far it has opened, for a few seconds after a touch and for as long as the mouse hovers.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/Text.h"

namespace content {

class PowerUpHint : public engine::Behaviour, public engine::PointerTarget {
 public:
  static constexpr float kTouchSeconds = 2.5f;
  std::string name;
  engine::Ref<engine::Image> lock;  // its fill: 1 locked, 0 open
  engine::Ref<engine::GameObject> hint;
  engine::Ref<engine::Text> hintText;

  // "SHIELD: locked, 50% open. Clear levels to open it." and the like.
  static std::string describe(const std::string& name, float lockFill, bool lockShown);

  void pointerDown(const engine::PointerEvent&) override { touched_ = kTouchSeconds; }
  void update() override;
  void onDisable() override;

 private:
  float touched_ = 0;
};

}  // namespace content
