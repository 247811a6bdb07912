#include "content/TutorialStandIn.h"

#include "content/SceneList.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "progress/ProgressStore.h"

namespace content {

void TutorialStandIn::onEnable() {
  ProgressStore::current().setInt("FirstTime", 1);
  engine::log::info("The tutorial is not built yet; marking it done.");
  startCoroutine(finish());
}

engine::Co TutorialStandIn::finish() {
  co_await engine::WaitSeconds{seconds};
  ProgressStore::current().setInt("TutorialDone", 1);
  engine().loadScene(kMainMenu);
}

}  // namespace content
