#pragma once
// The gameplay scene as a returning player meets it: the tutorial done and level 1 of the first
// mode chosen, in a store that lives in memory for the test.
#include <memory>

#include "content/SceneList.h"
#include "gameplay/SceneNames.h"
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

}  // namespace testsupport
