/*
 * Binds each scene constant to the function that builds that scene, so the engine can make a scene
 * on request without knowing the content code.
 */
#include "content/SceneList.h"

#include "content/ConsentScene.h"
#include "content/GameplayScene.h"
#include "content/IntroScene.h"
#include "content/MainMenuScene.h"
#include "content/PlaceholderScene.h"
#include "gameplay/SceneNames.h"
#include "platform/core/Engine.h"

namespace content {

using namespace scenes;

void registerScenes(engine::Engine& e) {
  e.registerScene(kConsentSplash, buildConsentSplash);
  e.registerScene(kIntroCutscene, buildIntroScene);
  e.registerScene(kMainMenu, buildMainMenu);
  e.registerScene(kGameplay, buildGameplay);
}

}  // namespace content
