#pragma once
// Stands in for the guided tutorial until it is built: it keeps the tutorial's effect on the
// store (started: "FirstTime" 1; finished: "TutorialDone" 1) and goes on to the main menu, so a
// first start reaches the levels.
#include "platform/core/Behaviour.h"

namespace content {

class TutorialStandIn : public engine::Behaviour {
 public:
  float seconds = 1.5f;
  void onEnable() override;
  engine::Co finish();
};

}  // namespace content
