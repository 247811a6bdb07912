#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/DrawRegistry.h"
#include "platform/core/InterfacePainter.h"
#include "platform/core/Rect.h"
#include "platform/ui/UiLayout.h"

namespace engine {

// Base of the user-interface widgets: a rectangle the renderer draws and a colour. `rect` is
// absolute on the reference canvas (not relative to the parent) so a scene states exactly where
// each widget sits; UiSystem maps it onto the real screen by the widget's anchors (UiLayout.h).
//
// A widget is in the draw registry while it is enabled on an active object, and draws itself
// through draw(); a plain Widget draws nothing.
class Widget : public Behaviour, public InterfaceDrawable {
 public:
  Rect rect;
  Color color;
  bool raycastTarget = true;
  // Auto takes the anchor of the nearest parent widget, so a panel and its buttons move as one.
  Anchor anchorX = Anchor::Auto, anchorY = Anchor::Auto;

  // The anchors in force after Auto is worked out.
  Anchor resolvedAnchorX() const;
  Anchor resolvedAnchorY() const;
  // Where this widget's canvas lands on a screen of `screenPx`.
  Placement placement(Vec2 screenPx) const;

  float alpha() const { return color.a; }
  void setAlpha(float a) { color = color.withAlpha(a); }

  // Whether a pointer landing on this widget stops here (drawn, enabled, and not switched off).
  virtual bool acceptsPointer() const { return raycastTarget && isActiveAndEnabled(); }

  void draw(InterfacePainter&) const override {}

  Widget() = default;
  Widget(const Widget& o);
  Widget& operator=(const Widget&) = delete;

  // Final, so that no widget kind can leave its proxy behind; kinds use hidden().
  void onEnable() final;
  void onDisable() final;

 protected:
  // The widget has just been disabled or its object deactivated.
  virtual void hidden() {}
  // `c` as a control on this widget's object looks (see InterfacePainter::controlTint).
  Color controlLook(InterfacePainter& painter, Color c) const;

 private:
  // What the registry draws: the widget, placed on the screen.
  struct Placed final : InterfaceDrawable {
    explicit Placed(const Widget& w) : widget(w) {}
    void draw(InterfacePainter& painter) const override;
    void drawOnTop(InterfacePainter& painter) const override;
    const Widget& widget;
  };
  Vec2 screen() const;

  DrawProxy proxy_;
  Placed placed_{*this};
};

}  // namespace engine
