/*
 * Looks up the selected level in the gameplay manager when enabled and copies its objective into
 * the manager's text; if a link in that chain is missing or the index is out of range, the text
 * stays as it was.
 */
#include "content/ObjectivePreview.h"

#include "gameplay/Kavrex_lLevelManager.h"
#include "gameplay/Toolkit_GameplayManager.h"

namespace content {

void ObjectivePreview::onEnable() {
  Toolkit_GameplayManager* gm = Toolkit_GameplayManager::Instance;
  if (!gm || !gm->objectiveText) return;
  int index = gm->gameplayManager_SelectedLevel;
  if (index < 0 || index >= static_cast<int>(gm->gameplayManager_Levels.size())) return;
  const auto& level = gm->gameplayManager_Levels[index];
  if (!level) return;
  if (auto* lm = level->getComponent<Kavrex_lLevelManager>()) gm->objectiveText->text = lm->Objective;
}

}  // namespace content
