#pragma once
// The game's scene list, in order: 0 the consent splash, 1 the intro cutscene,
// 2 "Toolkit_MainMenu", 3 "Gameplay". Every scene load names its scene from here.
namespace scenes {

inline constexpr const char* kConsentSplash = "ConsentSplash";
inline constexpr const char* kIntroCutscene = "IntroCutscene";
inline constexpr const char* kMainMenu = "Toolkit_MainMenu";
inline constexpr const char* kGameplay = "Gameplay";

}  // namespace scenes
