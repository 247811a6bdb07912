#pragma once
#include "platform/core/Behaviour.h"

namespace engine {

// Root of a group of widgets. Groups draw in `sortingOrder` (higher on top; ties keep scene
// order); switching the canvas off hides and disables everything under it.
class Canvas : public Behaviour {
 public:
  int sortingOrder = 0;
};

}  // namespace engine
