#pragma once
// Names of the stored keys. Composed keys are plain concatenations: prefix, then a mode name,
// then a decimal index without padding ("SelectedLvl" + "CarMode" + "3" = "SelectedLvlCarMode3").
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/KeyValueBackend.h"

namespace progresskeys {

inline constexpr std::string_view kMode = "Mode";
inline constexpr std::string_view kTotalModesUnlocked = "TotalModesUnlocked";
inline constexpr std::string_view kModeLevels = "modeLevels";
inline constexpr std::string_view kTotalCoins = "TotalCoins";
inline constexpr std::string_view kCoins = "Coins";
inline constexpr std::string_view kRoboId = "RoboId";
inline constexpr std::string_view kSelectedGun = "SelectedGun";
inline constexpr std::string_view kTutorialDone = "TutorialDone";
inline constexpr std::string_view kFirstTime = "FirstTime";
inline constexpr std::string_view kFirstTimeCutScene = "FirstTimeCutScene";
inline constexpr std::string_view kTouch = "TOUCH";
inline constexpr std::string_view kPrivacyPolicyAccepted = "Privacy Policy Accepted";
inline constexpr std::string_view kConcent = "concent";
inline constexpr std::string_view kMobileControls = "MobileControls";
inline constexpr std::string_view kRemoveAds = "RemoveAds";
inline constexpr std::string_view kDefault = "Default";
inline constexpr std::string_view kQuality = "Quality";
inline constexpr std::string_view kControls = "Controls";
inline constexpr std::string_view kMusic = "Music";
inline constexpr std::string_view kSound = "Sound";
inline constexpr std::string_view kTotalScore = "TotalScore";
inline constexpr std::string_view kWeather = "Weather";
inline constexpr std::string_view kEnviorment = "Enviorment";
inline constexpr std::string_view kDifficulity = "Difficulity";
// Mouse look: a factor on the mouse's turn (1 as shipped) and 1 to turn the vertical look over.
inline constexpr std::string_view kMouseSensitivity = "MouseSensitivity";
inline constexpr std::string_view kInvertY = "InvertY";
// Written by the unlock-all-levels action, without a mode name; never read.
inline constexpr std::string_view kTotalLevelUnlocked = "TotalLevelUnlocked";
// The two rewarded-offer counters whose names the code fixes.
inline constexpr std::string_view kDinoPack = "dinoPack";
inline constexpr std::string_view kDinoPack2 = "DINOPACK2";

std::string selectedLvl(std::string_view mode, int index);  // level `index` of `mode` unlocked
std::string selectedLvl(std::string_view mode);             // a level button reported selected
std::string totalLevelUnlocked(std::string_view mode);
std::string selectedLevel(std::string_view mode);
std::string modeUnlocked(int index);
std::string currentGun(int index);
std::string sliderLockedValue(int index);

// The type the game reads `key` with, for the keys (and key patterns) it knows; nullopt for any
// other key, such as a rewarded offer's name.
std::optional<engine::ValueType> knownType(std::string_view key);

}  // namespace progresskeys
