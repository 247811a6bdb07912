#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/Widget.h"

namespace engine {

// An on-screen stick for looking around. A finger pressed on it and dragged sets `horizontal`
// (right positive) and `vertical` (up positive), each in -1..1, from the finger's offset from
// the widget's centre over `radius`; lifting the finger re-centres it.
class CameraJoystick : public Behaviour, public PointerTarget {
 public:
  float radius = 0;    // canvas units; 0: half the smaller side of the widget on this object
  Ref<Widget> handle;  // optional knob that follows the finger

  CameraJoystick() = default;
  // A copy starts centred with no finger.
  CameraJoystick(const CameraJoystick& o)
      : Behaviour(o), PointerTarget(o), radius(o.radius), handle(o.handle) {}

  float horizontal() const { return value_.x; }
  float vertical() const { return value_.y; }
  bool dragging() const { return finger_ >= 0; }

  void pointerDown(const PointerEvent& e) override;
  void pointerDrag(const PointerEvent& e) override;
  void pointerUp(const PointerEvent& e) override;
  void onDisable() override { recenter(); }

 private:
  void moveTo(Vec2 canvasPoint);
  void recenter();
  Rect area() const;
  Vec2 value_;
  int finger_ = -1;
};

}  // namespace engine
