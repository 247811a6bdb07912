/*
 * Forwards pointer events to bound listeners, updating pressed_ before down and up are raised so
 * listeners read the new state.
 */
#include "platform/ui/PointerHandler.h"

namespace engine {

void PointerHandler::pointerDown(const PointerEvent& e) {
  pressed_ = true;
  onPointerDown.invoke(e);
}

void PointerHandler::pointerDrag(const PointerEvent& e) {
  onDrag.invoke(e);
}

void PointerHandler::pointerUp(const PointerEvent& e) {
  pressed_ = false;
  onPointerUp.invoke(e);
}

}  // namespace engine
