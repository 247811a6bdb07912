#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"

namespace engine {

bool Button::press() {
  if (!interactable || !isActiveAndEnabled()) return false;
  onClick.invoke();
  return true;
}

void Button::draw(InterfacePainter& painter) const {
  const Rect& r = rect;
  painter.quad(r.x, r.y, r.x + r.w, r.y + r.h, controlLook(painter, color));
}

}  // namespace engine
