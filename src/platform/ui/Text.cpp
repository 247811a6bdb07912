/*
 * Draws a label at 60% of its alpha when its direct parent carries a non-interactable Selectable;
 * controls further up are not looked at.
 */
#include "platform/ui/Text.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Selectable.h"

namespace engine {

void Text::draw(InterfacePainter& painter) const {
  Color c = color;
  const Transform* parent = transform().parent();
  const Selectable* owner = parent ? parent->gameObject().getComponent<Selectable>() : nullptr;
  if (owner && !owner->interactable) c.a *= 0.6f;
  painter.text(text, rect, fontSize, align, c);
}

}  // namespace engine
