#pragma once
// The menu scene as the game builds it, on a store in memory that a case fills first.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/SceneList.h"
#include "frontend/Toolkit_MainMenuManager.h"
#include "gameplay/SceneNames.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/storage/KeyValueBackend.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

namespace testsupport {

struct MenuTest : ::testing::Test {
  static constexpr float kFrame = 1.f / 60;
  engine::Engine eng;

  void SetUp() override {
    engine::log::setQuiet(true);
    ProgressStore::install(std::make_unique<engine::MemoryKeyValueBackend>());
    // What the splash has stored by the time the menu opens.
    store().setInt(progresskeys::modeUnlocked(0), 1);
    content::registerScenes(eng);
  }
  void TearDown() override { engine::log::setQuiet(false); }

  static ProgressStore& store() { return ProgressStore::current(); }

  // Builds (or builds again, as a restart does) the menu scene and runs its start.
  Toolkit_MainMenuManager& open() {
    eng.loadSceneNow(eng.sceneIndex(scenes::kMainMenu));
    frames(1);
    EXPECT_NE(Toolkit_MainMenuManager::instance, nullptr);
    return *Toolkit_MainMenuManager::instance;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng.frame(kFrame);
  }
  void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }
  void tap(int code) {
    eng.input().setKey(code, true);
    frames(1);
    eng.input().setKey(code, false);
    frames(1);
  }

  engine::GameObject* find(const std::string& path) { return eng.find(path); }
  bool active(const std::string& path) {
    engine::GameObject* g = find(path);
    return g && g->activeInHierarchy();
  }
  engine::Button* button(const std::string& path) {
    engine::GameObject* g = find(path);
    return g ? g->getComponent<engine::Button>() : nullptr;
  }
  bool interactable(const std::string& path) {
    engine::Button* b = button(path);
    return b && b->interactable;
  }
  // Presses like a finger: only a shown, interactable button goes.
  bool click(const std::string& path) {
    engine::Button* b = button(path);
    EXPECT_NE(b, nullptr) << path;
    return b && b->press();
  }
  std::string text(const std::string& path) {
    engine::GameObject* g = find(path);
    auto* t = g ? g->getComponent<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  static std::string modePath(const std::string& mode) {
    return "Canvas/ModeSelectionPanel/" + mode;
  }
  static std::string levelPath(int index) {
    return "Canvas/LevelSelectionPanel/Level" + std::to_string(index + 1);
  }
  // Play, then the mode's button: the level grid of that mode.
  void openLevels(const std::string& mode) {
    click("Canvas/MainMenuPanel/Play");
    frames(1);
    click(modePath(mode));
    frames(1);
  }
};

}  // namespace testsupport
