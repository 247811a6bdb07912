#pragma once
// The gameplay scene as a returning player meets it: the tutorial done and level 1 of the first
// mode chosen, in a store that lives in memory for the test.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "content/SceneList.h"
#include "gameplay/SceneNames.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "platform/core/Log.h"
#include "platform/core/Engine.h"
#include "platform/storage/KeyValueBackend.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

namespace testsupport {

inline void installLevelOneStore() {
  ProgressStore& store = ProgressStore::install(std::make_unique<engine::MemoryKeyValueBackend>());
  store.setInt(progresskeys::kTutorialDone, 1);
  store.setInt(progresskeys::kFirstTime, 1);
  store.setInt(progresskeys::kMode, 0);
  store.setInt(progresskeys::selectedLevel("CarrerMode"), 0);
}

// Installs that store and builds the gameplay scene (its objective panel up).
inline void loadLevelOne(engine::Engine& eng) {
  installLevelOneStore();
  content::registerScenes(eng);
  eng.loadSceneNow(eng.sceneIndex(scenes::kGameplay));
}

// Level 1 of the gameplay scene as a test fixture; startPlay() goes past the objective panel
// and the level's intro, so the level is in play with the robot on its start.
struct LevelOneTest : ::testing::Test {
  static constexpr float kFrame = 1.f / 60;
  engine::Engine eng;

  void SetUp() override {
    engine::log::setQuiet(true);
    loadLevelOne(eng);
  }
  void startPlay() {
    frames(2);
    ASSERT_NE(Toolkit_GameplayManager::Instance, nullptr);
    Toolkit_GameplayManager::Instance->ObjectiveOkBtn();
    seconds(2);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng.frame(kFrame);
  }
  void seconds(float s) { frames(static_cast<int>(std::lround(s / kFrame))); }
  // Frames in which `pilot` (the autopilot) plays first, as the runner has it.
  template <class Pilot>
  void play(Pilot& pilot, int n) {
    for (int i = 0; i < n; ++i) {
      pilot.step(eng);
      eng.frame(kFrame);
    }
  }
};

}  // namespace testsupport
