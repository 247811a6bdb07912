/*
 * Swings a camera round a subject chosen once on enabling, following its position each frame but
 * not its later turns. onEnable resets the clock, picks the subject and its heading, and calls
 * lateUpdate at once so the camera is placed without waiting for the next update.
 */
#include "content/WinCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

namespace content {

engine::Vec3 WinCamera::placeAt(engine::Vec3 at, float heading, float elapsed) const {
  // Clamping makes the swing stop at `toDegrees`; a duration of zero or less goes straight there.
  // The easing is slow at both ends: a quarter of the way through, 160 to 60 degrees has only
  // reached about 144.
  const float t = seconds > 0 ? std::clamp(elapsed / seconds, 0.f, 1.f) : 1.f;
  const float eased = t * t * (3 - 2 * t);
  const float a = (heading + fromDegrees + (toDegrees - fromDegrees) * eased) * 3.1415927f / 180;
  return {at.x + std::sin(a) * distance, at.y + height, at.z + std::cos(a) * distance};
}

void WinCamera::onEnable() {
  elapsed_ = 0;
  subject_ = nullptr;
  engine::GameObject* cam = camera.get();
  if (!cam) return;
  // Read before the camera is switched on, while the view being replaced is still the main one.
  if (const engine::Camera* view = engine::Camera::main(engine()); view && !cam->activeSelf()) {
    cam->transform().setPosition(view->transform().position());
    cam->transform().setRotation(view->transform().rotation());
  }
  cam->setActive(true);
  for (auto& s : subjects)
    if (engine::Transform* t = s.get(); t && t->gameObject().activeInHierarchy()) {
      subject_ = t;
      break;
    }
  if (engine::Transform* t = subject_.get()) heading_ = t->eulerAngles().y;
  lateUpdate();
}

void WinCamera::onDisable() {
  if (engine::GameObject* cam = camera.get(); cam && hideWhenDone) cam->setActive(false);
}

void WinCamera::lateUpdate() {
  const engine::Transform* s = subject_.get();
  engine::GameObject* cam = camera.get();
  if (!s || !cam) return;
  elapsed_ += engine().time().deltaTime;
  const engine::Vec3 at = s->position();
  cam->transform().setPosition(placeAt(at, heading_, elapsed_));
  cam->transform().lookAt(at + engine::Vec3{0, 1.2f, 0});
}

}  // namespace content
