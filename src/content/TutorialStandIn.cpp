#include "content/TutorialStandIn.h"

#include "gameplay/SceneNames.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

namespace content {

void TutorialStandIn::onEnable() {
  ProgressStore::current().setInt(progresskeys::kFirstTime, 1);
  engine::log::info("The tutorial is not built yet; marking it done.");
  startCoroutine(finish());
}

engine::Co TutorialStandIn::finish() {
  co_await engine::WaitSeconds{seconds};
  ProgressStore::current().setInt(progresskeys::kTutorialDone, 1);
  engine().loadScene(scenes::kMainMenu);
}

}  // namespace content
