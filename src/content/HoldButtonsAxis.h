#pragma once
// Two on-screen hold buttons read as one axis (right or up positive), as the keys would feed it:
// so steering and throttle by touch work under the keyboard scheme too. Letting both go
// centres the axis once, so a key held meanwhile is not overridden while the buttons are idle.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {
class TouchHoldButton;
}

namespace content {

class HoldButtonsAxis : public engine::Behaviour {
 public:
  engine::Ref<engine::TouchHoldButton> negative, positive;
  std::string axis;

  HoldButtonsAxis() = default;
  // A copy starts idle.
  HoldButtonsAxis(const HoldButtonsAxis& o)
      : Behaviour(o), negative(o.negative), positive(o.positive), axis(o.axis) {}

  void update() override;
  void onDisable() override;

 private:
  bool feeding_ = false;
};

}  // namespace content
