/*
 * Ties one mode button to a stored count of open levels, keyed by the name of its object. refresh
 * redraws the counter on each enable and at start. SelectLevel, reached by name through
 * callMethod, reads the count afresh and hands it to the menu.
 */
#include "frontend/Kavrex_ModeConfig.h"

#include <algorithm>

#include "frontend/Toolkit_MainMenuManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

void Kavrex_ModeConfig::onEnable() {
  refresh();
}

void Kavrex_ModeConfig::start() {
  refresh();
}

bool Kavrex_ModeConfig::callMethod(std::string_view name) {
  return dispatch(this, name, {{"SelectLevel", &Kavrex_ModeConfig::SelectLevel}});
}

void Kavrex_ModeConfig::refresh() {
  ItemName = gameObject().name;
  // A hand-edited count below one still shows a count a player can read.
  currentCount = std::clamp(
      ProgressStore::current().getInt(progresskeys::totalLevelUnlocked(ItemName), 1), 0, kMaxShown);
  // A stored 14 with a TotalCount of 10 reads "10/10".
  if (engine::Text* t = counter.get())
    t->text = std::to_string(currentCount) + "/" + std::to_string(TotalCount);
}

void Kavrex_ModeConfig::SelectLevel() {
  Toolkit_MainMenuManager* menu = Toolkit_MainMenuManager::instance;
  if (!menu) {
    engine::log::error("Kavrex_ModeConfig: no Toolkit_MainMenuManager for " + ItemName + ".");
    return;
  }
  menu->InitalizeLevel();
  menu->selectedModeName = ItemName;
  // The menu gets the count as stored, without the clamp used for the label.
  menu->mainMenuManager_TotalLevelUnlocked =
      ProgressStore::current().getInt(progresskeys::totalLevelUnlocked(ItemName), 1);
  menu->UpdateLevels();
}
