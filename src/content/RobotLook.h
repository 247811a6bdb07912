#pragma once
// Turns the robot on foot with the look input ("Mouse X"/"Mouse Y": the mouse, or the look pad
// on a touch screen) and with the arrow keys, until the orbit camera and movement kit take over.
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace content {

class RobotLook : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> body;   // turned about Y
  engine::Ref<engine::Transform> aim;    // pitched about X (the aim ray's origin)
  float degreesPerUnit = 1.5f;           // per unit of look axis
  float keyDegreesPerSecond = 90;
  float maxPitch = 35;

  void update() override;

 private:
  float pitch_ = 0;
};

}  // namespace content
