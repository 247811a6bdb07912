/*
 * Converts one finger's position into a direction of length at most 1 and moves the knob to match.
 * A press claims the stick, and drags and releases with another pointer id are ignored until it is
 * re-centred.
 */
#include "platform/ui/CameraJoystick.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace engine {

Rect CameraJoystick::area() const {
  if (auto* w = gameObject().getComponent<Widget>()) return w->rect;
  return {};
}

void CameraJoystick::pointerDown(const PointerEvent& e) {
  if (finger_ >= 0) return;  // one finger steers it
  finger_ = e.pointerId;
  moveTo(e.canvasPosition);
}

void CameraJoystick::pointerDrag(const PointerEvent& e) {
  if (e.pointerId == finger_) moveTo(e.canvasPosition);
}

void CameraJoystick::pointerUp(const PointerEvent& e) {
  if (e.pointerId == finger_) recenter();
}

void CameraJoystick::moveTo(Vec2 p) {
  const Rect a = area();
  const float r = radius > 0 ? radius : std::min(a.w, a.h) * 0.5f;
  // Dividing by a zero radius would give infinity or NaN, so the value and knob stay as they were.
  if (!(r > 0)) return;
  const Vec2 c = a.center();
  Vec2 v{(p.x - c.x) / r, (c.y - p.y) / r};  // canvas y grows downwards; up reads positive
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  // Shortens without turning: at radius 100, a finger 300 right and 400 up gives (3, 4), length 5,
  // and so (0.6, 0.8).
  if (len > 1) v = v * (1 / len);
  value_ = v;
  if (Widget* h = handle.get()) {
    h->rect.x = c.x + v.x * r - h->rect.w * 0.5f;
    h->rect.y = c.y - v.y * r - h->rect.h * 0.5f;
  }
}

void CameraJoystick::recenter() {
  finger_ = -1;
  value_ = {};
  if (Widget* h = handle.get()) {
    const Vec2 c = area().center();
    h->rect.x = c.x - h->rect.w * 0.5f;
    h->rect.y = c.y - h->rect.h * 0.5f;
  }
}

}  // namespace engine
