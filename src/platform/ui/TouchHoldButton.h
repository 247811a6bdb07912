#pragma once
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/ui/PointerTarget.h"

namespace engine {

// An on-screen button read as a level: `value` rises towards 1 while a finger holds it and
// falls back to 0 once released, `rate` per second. It runs on unscaled frame time: it follows
// a finger, not the game clock, so easing the time scale (pause) neither freezes a released
// button at full throttle nor stalls a held one.
//
// It reads its held state from the pointer down/up of the UI element it sits on (the object
// needs a widget to be hit). Optionally it also reports itself to the input layer while held,
// as a key code and/or a named virtual button, so fire buttons read like keys.
class TouchHoldButton : public Behaviour, public PointerTarget {
 public:
  float rate = 3;
  int keyCode = -1;        // -1: none
  std::string buttonName;  // empty: none

  TouchHoldButton() = default;
  // A copy starts released.
  TouchHoldButton(const TouchHoldButton& o)
      : Behaviour(o),
        PointerTarget(o),
        rate(o.rate),
        keyCode(o.keyCode),
        buttonName(o.buttonName) {}

  float value() const { return value_; }
  // Held while any finger is on it, or while code holds it.
  bool held() const { return held_; }
  // Held state from code (autopilot, scripts), beside any fingers.
  void setHeld(bool held);

  void pointerDown(const PointerEvent&) override;
  void pointerUp(const PointerEvent&) override;
  void update() override;
  // A hidden button cannot be held: let go and drop the value so nothing stays steered.
  void onDisable() override;

 private:
  void refresh();
  float value_ = 0;
  int fingers_ = 0;
  bool codeHeld_ = false;
  bool held_ = false;
};

}  // namespace engine
