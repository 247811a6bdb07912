/*
 * Feeds the moves of one tracked finger to the look axes and onFingerMove. A press claims a free
 * pad and only the same pointer id can move or release it; scripted moves borrow the same slot, so
 * both kinds run through moved().
 */
#include "platform/ui/LookPad.h"

#include "platform/core/Engine.h"
#include "platform/core/Input.h"

namespace engine {

void LookPad::pointerDown(const PointerEvent& e) {
  if (finger_ == kNone) finger_ = e.pointerId;
}

void LookPad::pointerDrag(const PointerEvent& e) {
  if (e.pointerId == finger_) moved(e.canvasDelta);
}

void LookPad::pointerUp(const PointerEvent& e) {
  if (e.pointerId == finger_) finger_ = kNone;
}

void LookPad::moved(Vec2 d) {
  Input& in = engine().input();
  // Screen y grows downwards; looking up reads positive, as with a mouse.
  in.addAxisDelta(axisX, d.x * sensitivity);
  in.addAxisDelta(axisY, -d.y * sensitivity);
  onFingerMove.invoke(d);
}

bool LookPad::scriptedMoves(int count, Vec2 d) {
  if (!isActiveAndEnabled() || (finger_ != kNone && finger_ != kScriptedFinger)) return false;
  finger_ = kScriptedFinger;
  // A listener of onFingerMove can disable the pad, which resets finger_; the loop then stops
  // early.
  for (int i = 0; i < count && finger_ == kScriptedFinger; ++i) moved(d);
  if (finger_ == kScriptedFinger) finger_ = kNone;
  return true;
}

}  // namespace engine
