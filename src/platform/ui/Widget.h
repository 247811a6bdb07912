#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/DrawRegistry.h"
#include "platform/core/InterfacePainter.h"
#include "platform/core/Rect.h"

namespace engine {

// Base of the user-interface widgets: a rectangle the renderer draws and a colour. `rect` is
// absolute on the reference canvas (not relative to the parent) so a scene states exactly where
// each widget sits; UiSystem maps it onto the real screen.
//
// A widget is in the draw registry while it is enabled on an active object, and draws itself
// through draw(); a plain Widget draws nothing.
class Widget : public Behaviour, public InterfaceDrawable {
 public:
  Rect rect;
  Color color;
  bool raycastTarget = true;

  float alpha() const { return color.a; }
  void setAlpha(float a) { color = color.withAlpha(a); }

  // Whether a pointer landing on this widget stops here (drawn, enabled, and not switched off).
  virtual bool acceptsPointer() const { return raycastTarget && isActiveAndEnabled(); }

  void draw(InterfacePainter&) const override {}

  // Final, so that no widget kind can leave its proxy behind; kinds use hidden().
  void onEnable() final;
  void onDisable() final;

 protected:
  // The widget has just been disabled or its object deactivated.
  virtual void hidden() {}
  // `c` as a control on this widget's object looks (see InterfacePainter::controlTint).
  Color controlLook(InterfacePainter& painter, Color c) const;

 private:
  DrawProxy proxy_;
};

}  // namespace engine
