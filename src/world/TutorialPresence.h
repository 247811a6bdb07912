#pragma once
// Whether the tutorial is running in this scene: destruction there pays no score.
// The gameplay manager shows its tutorial object only for the tutorial run.
#include "gameplay/Toolkit_GameplayManager.h"

inline bool tutorialPresent() {
  const Toolkit_GameplayManager* gm = Toolkit_GameplayManager::Instance;
  const engine::GameObject* tut = gm ? gm->Tutorial.get() : nullptr;
  return tut && tut->activeInHierarchy();
}
