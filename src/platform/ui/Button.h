#pragma once
#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Button : public Selectable {
 public:
  // Replaceable whole: assigning a fresh Event drops every listener bound before.
  Event<> onClick;
  // A press as a finger makes it: only when active in the hierarchy and interactable.
  bool press();

  void pointerClick(const PointerEvent&) override { press(); }

  // A plain rectangle in the control's look; its label is a Text of its own.
  void draw(InterfacePainter& painter) const override;
};

}  // namespace engine
