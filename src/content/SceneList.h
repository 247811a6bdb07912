#pragma once
// The game's scene list, in order: 0 the consent splash, 1 the intro cutscene,
// 2 "Toolkit_MainMenu", 3 "Gameplay".
namespace engine {
class Engine;
}

namespace content {
constexpr const char* kConsentSplash = "ConsentSplash";
constexpr const char* kIntroCutscene = "IntroCutscene";
constexpr const char* kMainMenu = "Toolkit_MainMenu";
constexpr const char* kGameplay = "Gameplay";

void registerScenes(engine::Engine& engine);
}  // namespace content
