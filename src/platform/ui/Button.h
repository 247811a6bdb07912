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

  // Enter would press it: the focus of the top panel.
  bool focused() const;
  // The free mouse is over it.
  bool hovered() const;

  // A plain rectangle in the control's look, lit when focused or hovered, with a frame when
  // focused; its label is a Text of its own.
  void draw(InterfacePainter& painter) const override;
};

}  // namespace engine
