#pragma once
// The on-screen stick that walks the robot: while a finger holds the stick on this object it
// feeds the "Horizontal" and "Vertical" axes, as the keys do; letting go centres them once, so
// a key held at the same time is not overridden while the stick is idle.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {
class CameraJoystick;
}

namespace content {

class MoveStick : public engine::Behaviour {
 public:
  engine::Ref<engine::CameraJoystick> stick;
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";

  MoveStick() = default;
  // A copy starts idle.
  MoveStick(const MoveStick& o)
      : Behaviour(o), stick(o.stick), horizontalAxis(o.horizontalAxis), verticalAxis(o.verticalAxis) {}

  void update() override;
  void onDisable() override;

 private:
  void feed(float h, float v);
  bool feeding_ = false;
};

}  // namespace content
