/*
 * Passes a click on to listeners and draws the control so that it shows its state. Focus and hover
 * are not stored here: both are asked of the UI system on each call, so the look follows the
 * current top panel and mouse.
 */
#include "platform/ui/Button.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/PanelKeys.h"
#include "platform/ui/UiSystem.h"

namespace engine {

bool Button::press() {
  if (!interactable || !isActiveAndEnabled()) return false;
  onClick.invoke();
  return true;
}

bool Button::focused() const {
  const PanelKeys* top = engine().service<UiSystem>().topPanel();
  return top && top->focused() == this;
}

bool Button::hovered() const {
  return engine().service<UiSystem>().hovered(gameObject());
}

void Button::draw(InterfacePainter& painter) const {
  const Rect& r = rect;
  Color c = controlLook(painter, color);
  const bool focus = interactable && focused();
  // Lit under the mouse and when Enter would press it, so the player sees what a key or a
  // click will do.
  if (interactable && (focus || hovered()))
    c = {c.r + (1 - c.r) * 0.3f, c.g + (1 - c.g) * 0.3f, c.b + (1 - c.b) * 0.3f, c.a};
  painter.quad(r.x, r.y, r.x + r.w, r.y + r.h, c);
  if (focus) {
    const Color edge{1, 1, 1, 0.9f};
    constexpr float t = 3;
    // The frame lies outside the rect. The top and bottom strips include the corners and the side
    // strips stop at the rect's height, so the translucent strips never overlap.
    painter.quad(r.x - t, r.y - t, r.x + r.w + t, r.y, edge);
    painter.quad(r.x - t, r.y + r.h, r.x + r.w + t, r.y + r.h + t, edge);
    painter.quad(r.x - t, r.y, r.x, r.y + r.h, edge);
    painter.quad(r.x + r.w, r.y, r.x + r.w + t, r.y + r.h, edge);
  }
}

}  // namespace engine
