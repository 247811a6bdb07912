#pragma once
// Stands in for the guided tutorial until it is built: it keeps the tutorial's effect on the
// store (started: "FirstTime" 1; finished: "TutorialDone" 1) and goes on to the main menu, so a
// first start reaches the levels. While it runs it offers the tutorial's steps, so the lessons
// of the form changes and attacks tick them as they will in the real one.
#include <array>

#include "kits/TutorialSteps.h"
#include "platform/core/Behaviour.h"

namespace content {

class TutorialStandIn : public engine::Behaviour, public engine::TutorialSteps {
 public:
  static constexpr int kSteps = 10;
  float seconds = 1.5f;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  engine::Co finish();

  bool stepDone(int k) const override;
  void markStepDone(int k) override;
  void CheckTut() override;

 private:
  std::array<bool, kSteps> done_{};
};

}  // namespace content
