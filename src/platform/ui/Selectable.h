#pragma once
#include "platform/ui/PointerTarget.h"
#include "platform/ui/Widget.h"

namespace engine {

// A widget the player operates (button, slider, dropdown). One that is not interactable lets
// pointers through to what lies beneath.
class Selectable : public Widget, public PointerTarget {
 public:
  bool interactable = true;
  bool acceptsPointer() const override { return interactable && Widget::acceptsPointer(); }
};

}  // namespace engine
