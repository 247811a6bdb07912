#pragma once
// What a pointer (mouse button or finger) does to the UI element it pressed. Components that
// react implement PointerTarget; UiSystem finds them on the pressed object or its parents.
#include "platform/core/Math.h"

namespace engine {

struct PointerEvent {
  int pointerId = 0;    // 0 the mouse, fingers from 1
  Vec2 position;        // screen pixels
  Vec2 delta;           // screen pixels since the previous event of this pointer
  Vec2 canvasPosition;  // the same on the reference canvas
  Vec2 canvasDelta;     // canvas units
  Vec2 pressPosition;   // screen pixels where this pointer went down
};

class PointerTarget {
 public:
  virtual ~PointerTarget() = default;
  virtual void pointerDown(const PointerEvent&) {}
  // The pointer that went down here moved (wherever it is now).
  virtual void pointerDrag(const PointerEvent&) {}
  // The pointer that went down here was lifted (wherever it is now).
  virtual void pointerUp(const PointerEvent&) {}
  // Lifted over the same object it went down on.
  virtual void pointerClick(const PointerEvent&) {}
};

}  // namespace engine
