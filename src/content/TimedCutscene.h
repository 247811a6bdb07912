#pragma once
// Stands in for a cutscene: each time it is shown it plays for `duration` seconds of game time,
// hides itself and raises `onFinished`, which the scene binds to the call the cutscene makes
// when it ends (a level's intro starts the level; the win cutscene completes it).
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

namespace content {

class TimedCutscene : public engine::Behaviour {
 public:
  float duration = 2;
  bool hideWhenDone = true;
  engine::Event<> onFinished;

  void onEnable() override { startCoroutine(play()); }
  engine::Co play();
};

}  // namespace content
