/*
 * Answers questions about the running scene through the player and gameplay manager singletons. A
 * missing singleton gives nullopt, so a caller can tell a scene that is not there from a score of
 * 0 or from no panel shown.
 */
#include "content/GameplayChecks.h"

#include <array>
#include <utility>

#include "gameplay/Toolkit_GameplayManager.h"
#include "player/Kavrex_GameManger.h"

namespace content {
namespace {

// Entry i names panels[i] in shownPanels(): keep both lists in the same order. The check and the
// message read this table too.
constexpr std::array<const char*, 5> kPanels = {"objective", "pause", "complete", "fail",
                                                "loading"};

}  // namespace

std::optional<int> levelScore() {
  const Kavrex_GameManger* player = Kavrex_GameManger::instance;
  if (!player) return std::nullopt;
  return player->gameEssentials.currentScore;
}

std::optional<std::string> shownPanels() {
  const Toolkit_GameplayManager* gm = Toolkit_GameplayManager::Instance;
  if (!gm) return std::nullopt;
  const std::array<const engine::Ref<engine::GameObject>*, kPanels.size()> panels = {
      &gm->gameplayManager_ObjectivePanel, &gm->gameplayManager_PausePanel,
      &gm->gameplayManager_CompletePanel, &gm->gameplayManager_FailPanel,
      &gm->gameplayManager_LoadingPanel};
  std::string shown;
  for (size_t i = 0; i < kPanels.size(); ++i) {
    const engine::GameObject* panel = panels[i]->get();
    // A null or hidden panel adds nothing.
    if (panel && panel->activeInHierarchy()) shown += (shown.empty() ? "" : ",") + std::string(kPanels[i]);
  }
  return shown.empty() ? "none" : shown;
}

bool isPanelName(std::string_view name) {
  if (name == "none") return true;
  for (const char* p : kPanels)
    if (name == p) return true;
  return false;
}

std::string panelNames() {
  std::string names;
  for (const char* p : kPanels) names += std::string(p) + ", ";
  // Cuts the last ", " so that "loading, " ends as "loading or none".
  return names.substr(0, names.size() - 2) + " or none";
}

}  // namespace content
