#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"

namespace engine {

bool Button::press() {
  if (!interactable || !isActiveAndEnabled()) return false;
  onClick.invoke();
  return true;
}

}  // namespace engine
