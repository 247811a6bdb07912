#include "content/PlaceholderScene.h"

#include <algorithm>

#include "content/SceneBuilder.h"
#include "gameplay/SceneNames.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "progress/ModeTable.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

namespace content {

void PlaceholderScene::start() {
  engine::log::info("Scene '" + engine().activeSceneName() + "' is a placeholder.");
  if (!nextScene.empty()) startCoroutine(advance());
}

engine::Co PlaceholderScene::advance() {
  co_await engine::WaitSeconds{advanceAfter};
  engine().loadScene(nextScene);
}

void buildPlaceholder(engine::Engine& e, const std::string& name, const std::string& next) {
  auto& root = e.createObject(name);
  root.addComponent<PlaceholderScene>().nextScene = next;
}

void buildMenuPlaceholder(engine::Engine& e) {
  buildPlaceholder(e, scenes::kMainMenu, "");
  // Until the real menu: play the highest unlocked level of the mode last played (the first
  // mode when none is stored).
  SceneBuilder b(e);
  engine::GameObject& canvas = b.object("Canvas");
  b.panel("Background", canvas, {0, 0, 1280, 720}, {0.05f, 0.08f, 0.14f, 1});
  b.text("Title", canvas, {340, 180, 600, 100}, "SHIFTBOT", 72);
  ProgressStore& stored = ProgressStore::current();
  const int mode =
      ModeTable::find(stored.getInt(progresskeys::kMode)) ? stored.getInt(progresskeys::kMode) : 0;
  const std::string modeName(ModeTable::name(mode));
  int unlocked = stored.getInt(progresskeys::totalLevelUnlocked(modeName), 1);
  int level = std::clamp(unlocked - 1, 0, ModeTable::kLevelsPerMode - 1);
  b.text("Mode", canvas, {340, 260, 600, 40}, modeName, 28);
  b.text("Level", canvas, {340, 300, 600, 50}, "Level " + std::to_string(level + 1), 32);
  b.button("Play", canvas, {490, 400, 300, 80}, "PLAY", [&e, mode, modeName, level] {
    ProgressStore& store = ProgressStore::current();
    ProgressStore::Batch batch(store);
    store.setInt(progresskeys::kMode, mode);
    store.setInt(progresskeys::selectedLevel(modeName), level);
    e.loadSceneAsync(scenes::kGameplay);
  });
}

}  // namespace content
