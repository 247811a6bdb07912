/*
 * On enabling, this publishes itself as the current set of tutorial steps, records the first start
 * and launches a coroutine that waits `seconds`, records completion and loads the main menu. Steps
 * ticked meanwhile only change `done_`; they neither shorten nor prolong the wait.
 */
#include "content/TutorialStandIn.h"

#include <string>

#include "gameplay/SceneNames.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

namespace content {

void TutorialStandIn::onEnable() {
  engine::TutorialSteps::publish(this);
  ProgressStore::current().setInt(progresskeys::kFirstTime, 1);
  engine::log::info("The tutorial is not built yet; marking it done.");
  startCoroutine(finish());
}

void TutorialStandIn::onDisable() {
  engine::TutorialSteps::withdraw(this);
}
void TutorialStandIn::onDestroy() {
  engine::TutorialSteps::withdraw(this);
}

bool TutorialStandIn::stepDone(int k) const {
  // A step outside 0..9 counts as done, so -1 and 10 both give true without touching the array.
  return k < 0 || k >= kSteps || done_[static_cast<size_t>(k)];
}

void TutorialStandIn::markStepDone(int k) {
  if (k >= 0 && k < kSteps) done_[static_cast<size_t>(k)] = true;
}

void TutorialStandIn::CheckTut() {
  int n = 0;
  for (bool d : done_) n += d;
  engine::log::info("Tutorial: " + std::to_string(n) + " of " + std::to_string(kSteps) +
                    " steps done.");
}

engine::Co TutorialStandIn::finish() {
  co_await engine::WaitSeconds{seconds};
  ProgressStore::current().setInt(progresskeys::kTutorialDone, 1);
  engine().loadScene(scenes::kMainMenu);
}

}  // namespace content
