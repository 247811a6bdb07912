#pragma once
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/ui/PointerTarget.h"

namespace engine {

// A touch area that turns finger drags into camera look. It tracks the first finger that
// pressed it; every move of that finger raises onFingerMove (with the move in canvas units)
// and adds the move to the look axes for the next frame, like mouse motion. Other fingers on
// the pad are ignored until the tracked one is lifted.
class LookPad : public Behaviour, public PointerTarget {
 public:
  static constexpr int kScriptedFinger = -100;

  std::string axisX = "Mouse X";
  std::string axisY = "Mouse Y";
  float sensitivity = 0.1f;  // axis units per canvas unit moved
  Event<Vec2> onFingerMove;

  LookPad() = default;
  // A copy tracks no finger.
  LookPad(const LookPad& o)
      : Behaviour(o),
        PointerTarget(o),
        axisX(o.axisX),
        axisY(o.axisY),
        sensitivity(o.sensitivity),
        onFingerMove(o.onFingerMove) {}

  bool tracking() const { return finger_ != kNone; }
  int trackedFinger() const { return finger_; }

  void pointerDown(const PointerEvent& e) override;
  void pointerDrag(const PointerEvent& e) override;
  void pointerUp(const PointerEvent& e) override;
  void onDisable() override { finger_ = kNone; }

  // `count` moves of a finger of its own by `canvasDelta`, as the scenario script asks for.
  // Returns false (and does nothing) while the pad is switched off or a real finger holds it.
  bool scriptedMoves(int count, Vec2 canvasDelta);

 private:
  static constexpr int kNone = -1000;
  void moved(Vec2 canvasDelta);
  int finger_ = kNone;
};

}  // namespace engine
