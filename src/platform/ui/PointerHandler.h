#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/ui/PointerTarget.h"

namespace engine {

// Pointer down/up/drag of the UI element it sits on, as events a scene can bind.
class PointerHandler : public Behaviour, public PointerTarget {
 public:
  Event<const PointerEvent&> onPointerDown;
  Event<const PointerEvent&> onPointerUp;
  Event<const PointerEvent&> onDrag;

  PointerHandler() = default;
  // A copy has not been pressed by anyone.
  PointerHandler(const PointerHandler& o)
      : Behaviour(o),
        PointerTarget(o),
        onPointerDown(o.onPointerDown),
        onPointerUp(o.onPointerUp),
        onDrag(o.onDrag) {}

  bool pressed() const { return pressed_; }

  void pointerDown(const PointerEvent& e) override;
  void pointerDrag(const PointerEvent& e) override;
  void pointerUp(const PointerEvent& e) override;
  void onDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

}  // namespace engine
