#include "content/SceneList.h"

#include "content/ConsentScene.h"
#include "content/GameplayScene.h"
#include "content/MainMenuScene.h"
#include "content/PlaceholderScene.h"
#include "gameplay/SceneNames.h"
#include "platform/core/Engine.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

namespace content {

using namespace scenes;

void registerScenes(engine::Engine& e) {
  e.registerScene(kConsentSplash, buildConsentSplash);
  e.registerScene(kIntroCutscene, [](engine::Engine& en) {
    // After the intro: the menu once the tutorial is done, else the gameplay scene for it.
    bool tutorialDone = ProgressStore::current().getInt(progresskeys::kTutorialDone) != 0;
    buildPlaceholder(en, kIntroCutscene, tutorialDone ? kMainMenu : kGameplay);
  });
  e.registerScene(kMainMenu, buildMainMenu);
  e.registerScene(kGameplay, buildGameplay);
}

}  // namespace content
