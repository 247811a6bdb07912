#include "content/FootControls.h"

#include "platform/core/Engine.h"

namespace content {

void FootControls::update() {
  engine::Input& in = engine().input();
  const bool held = in.getKey(kFlyKey);
  // Only changes are passed on, so the on-screen button is not held up or let go by the key.
  if (held != pressing_) in.setButton(kFlyButton, held);
  pressing_ = held;
}

void FootControls::onDisable() {
  if (pressing_) engine().input().setButton(kFlyButton, false);
  pressing_ = false;
}

}  // namespace content
