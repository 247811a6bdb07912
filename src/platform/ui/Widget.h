#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/Rect.h"

namespace engine {

// Base of the user-interface widgets: a rectangle the renderer draws and a colour. `rect` is
// absolute on the reference canvas (not relative to the parent) so a scene states exactly where
// each widget sits; UiSystem maps it onto the real screen.
class Widget : public Behaviour {
 public:
  Rect rect;
  Color color;
  bool raycastTarget = true;

  float alpha() const { return color.a; }
  void setAlpha(float a) { color = color.withAlpha(a); }

  // Whether a pointer landing on this widget stops here (drawn, enabled, and not switched off).
  virtual bool acceptsPointer() const { return raycastTarget && isActiveAndEnabled(); }
};

}  // namespace engine
