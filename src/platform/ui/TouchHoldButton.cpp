/*
 * Merges finger presses and code holds into one held state, then ramps value_ from it each frame.
 * Every change of fingers_ or codeHeld_ is followed by refresh(), which alone writes held_.
 */
#include "platform/ui/TouchHoldButton.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"

namespace engine {

void TouchHoldButton::pointerDown(const PointerEvent&) {
  ++fingers_;
  refresh();
}

void TouchHoldButton::pointerUp(const PointerEvent&) {
  if (fingers_ > 0) --fingers_;
  refresh();
}

void TouchHoldButton::setHeld(bool held) {
  if (held && !isActiveAndEnabled()) return;  // a hidden button cannot be pressed
  codeHeld_ = held;
  refresh();
}

void TouchHoldButton::refresh() {
  const bool held = isActiveAndEnabled() && (codeHeld_ || fingers_ > 0);
  // Input hears only transitions, so a second finger sends no second key press.
  if (held == held_) return;
  held_ = held;
  Input& in = engine().input();
  if (keyCode >= 0) in.setKey(keyCode, held);
  if (!buttonName.empty()) in.setButton(buttonName, held);
}

void TouchHoldButton::update() {
  const float step = std::max(0.f, rate) * engine().time().unscaledDeltaTime;
  value_ = held_ ? std::min(1.f, value_ + step) : std::max(0.f, value_ - step);
}

void TouchHoldButton::onDisable() {
  // Both sources are cleared first so that refresh() sees a release and lets go of the key and
  // button.
  fingers_ = 0;
  codeHeld_ = false;
  refresh();
  value_ = 0;
}

}  // namespace engine
