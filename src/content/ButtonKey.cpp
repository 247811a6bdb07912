/*
 * Polls the key each frame and presses the button on the same object, except while time is stopped
 * or the key is negative.
 */
#include "content/ButtonKey.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/ui/Button.h"

namespace content {

void ButtonKey::update() {
  if (key < 0 || engine().timeScale() <= 0 || !engine().input().getKeyDown(key)) return;
  engine::Button* b = gameObject().getComponent<engine::Button>();
  if (b && b->interactable && b->isActiveAndEnabled()) b->press();
}

}  // namespace content
