#pragma once
// A keyboard key for an on-screen button: the key presses the button on its object when it goes
// down, while the button can be seen and pressed. So a key does exactly what its button does, in
// the forms where that button is shown, and nothing in the others.
#include "platform/core/Behaviour.h"

namespace content {

class ButtonKey : public engine::Behaviour {
 public:
  int key = -1;

  void update() override;
};

}  // namespace content
