#include "platform/ui/Widget.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Selectable.h"

namespace engine {

void Widget::onEnable() {
  proxy_.enter(*this, static_cast<const InterfaceDrawable&>(*this));
}

void Widget::onDisable() {
  proxy_.withdraw();
  hidden();
}

Color Widget::controlLook(InterfacePainter& painter, Color c) const {
  const Selectable* s = gameObject().getComponent<Selectable>();
  return painter.controlTint(gameObject(), c, !s || s->interactable);
}

}  // namespace engine
