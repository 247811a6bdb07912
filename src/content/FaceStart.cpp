/*
 * Sets the camera's yaw and pitch once per enable, if both references are live.
 */
#include "content/FaceStart.h"

namespace content {

void FaceStart::onEnable() {
  engine::OrbitCamera* cam = view.get();
  const engine::Transform* at = start.get();
  if (!cam || !at) return;
  cam->yaw = at->eulerAngles().y;
  cam->pitch = pitch;
}

}  // namespace content
