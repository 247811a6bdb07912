/*
 * Copies a dragged stick's position onto two input axes each frame, and remembers in feeding_ that
 * the axes still hold its value, so that release or disabling zeroes them once.
 */
#include "content/MoveStick.h"

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/ui/CameraJoystick.h"

namespace content {

void MoveStick::feed(float h, float v) {
  engine::Input& in = engine().input();
  in.setAxis(horizontalAxis, h);
  in.setAxis(verticalAxis, v);
}

void MoveStick::update() {
  const engine::CameraJoystick* s = stick.get();
  if (s && s->isActiveAndEnabled() && s->dragging()) {
    feed(s->horizontal(), s->vertical());
    feeding_ = true;
  } else if (feeding_) {
    feed(0, 0);
    feeding_ = false;
  }
}

void MoveStick::onDisable() {
  if (!feeding_) return;
  feed(0, 0);
  feeding_ = false;
}

}  // namespace content
