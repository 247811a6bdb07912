#include "content/SceneList.h"

#include "content/GameplayScene.h"
#include "content/PlaceholderScene.h"
#include "platform/Engine.h"

namespace content {

void registerScenes(engine::Engine& e) {
  e.registerScene(kConsentSplash, [](engine::Engine& en) { buildPlaceholder(en, kConsentSplash, kIntroCutscene); });
  e.registerScene(kIntroCutscene, [](engine::Engine& en) { buildPlaceholder(en, kIntroCutscene, kMainMenu); });
  e.registerScene(kMainMenu, [](engine::Engine& en) { buildPlaceholder(en, kMainMenu, ""); });
  e.registerScene(kGameplay, buildGameplay);
}

}  // namespace content
