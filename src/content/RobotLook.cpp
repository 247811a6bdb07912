/*
 * Turns look axes and arrow keys into yaw for the body, applied as a relative turn, and pitch for
 * the aim, summed in pitch_ and clamped.
 */
#include "content/RobotLook.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"

namespace content {

void RobotLook::update() {
  const engine::Input& in = engine().input();
  // The axis is used as an amount per frame; only the keys, which give a rate, are multiplied by
  // dt.
  float yaw = in.getAxis("Mouse X") * degreesPerUnit;
  float dt = engine().time().deltaTime;
  if (in.getKey(engine::key::LeftArrow)) yaw -= keyDegreesPerSecond * dt;
  if (in.getKey(engine::key::RightArrow)) yaw += keyDegreesPerSecond * dt;
  if (body && yaw != 0) body->rotate({0, yaw, 0});
  float dp = -in.getAxis("Mouse Y") * degreesPerUnit;
  if (in.getKey(engine::key::UpArrow)) dp -= keyDegreesPerSecond * dt;
  if (in.getKey(engine::key::DownArrow)) dp += keyDegreesPerSecond * dt;
  if (aim && dp != 0) {
    pitch_ = std::clamp(pitch_ + dp, -maxPitch, maxPitch);
    aim->setLocalEulerAngles({pitch_, 0, 0});
  }
}

}  // namespace content
