#pragma once
// What a scenario can ask of the running gameplay scene, kept beside the scene it reads.
#include <optional>
#include <string>
#include <string_view>

namespace content {

// The running level's score; nullopt when there is no player.
std::optional<int> levelScore();
// The gameplay panels shown now, by name in a fixed order and joined by commas
// ("pause,loading"), or "none"; nullopt when there is no gameplay manager.
std::optional<std::string> shownPanels();
// Whether `name` names a panel that shownPanels() can report ("none" included).
bool isPanelName(std::string_view name);
// The names, for messages: "objective, pause, complete, fail, loading or none".
std::string panelNames();

}  // namespace content
