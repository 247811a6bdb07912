#pragma once
// A cutscene of a set length on the timeline player: each time it is shown it plays for
// `duration` seconds of game time, hides itself and raises `onFinished`, which the scene binds to
// the call the cutscene makes when it ends (a level's intro starts the level; the win cutscene
// completes it). Tracks added to it play along.
#include "kits/Timeline.h"
#include "platform/core/Event.h"

namespace content {

class TimedCutscene : public engine::TimelinePlayer {
 public:
  TimedCutscene() { duration = 2; }
  bool hideWhenDone = true;
  engine::Event<> onFinished;

 protected:
  void reachedEnd() override;
};

}  // namespace content
