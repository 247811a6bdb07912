/*
 * Copies the menu's chosen mode name once at start; Selected, also reachable by name through
 * callMethod, stores 1 under a key built from that copy.
 */
#include "frontend/Kavrex_LevelConfig.h"

#include "frontend/Toolkit_MainMenuManager.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

void Kavrex_LevelConfig::start() {
  if (Toolkit_MainMenuManager* menu = Toolkit_MainMenuManager::instance)
    NAME = menu->selectedModeName;
}

bool Kavrex_LevelConfig::callMethod(std::string_view name) {
  return dispatch(this, name, {{"Selected", &Kavrex_LevelConfig::Selected}});
}

void Kavrex_LevelConfig::Selected() {
  ProgressStore::current().setInt(progresskeys::selectedLvl(NAME), 1);
}
