/*
 * Builds the names of stored keys and, the other way round, tells from a name which type it is
 * read with. The builders join their parts through compose; knownType takes a key apart again with
 * after, afterMode and isIndex. A changed key pattern therefore has to change on both sides.
 */
#include "progress/ProgressKeys.h"

#include <array>
#include <cctype>

#include "progress/ModeTable.h"

namespace progresskeys {
namespace {
std::string compose(std::string_view prefix, std::string_view mode) {
  std::string key;
  // The extra 11 is room for the longest int, "-2147483648", which the overload below appends.
  key.reserve(prefix.size() + mode.size() + 11);
  key.append(prefix).append(mode);
  return key;
}
std::string compose(std::string_view prefix, std::string_view mode, int index) {
  return compose(prefix, mode) + std::to_string(index);
}
}  // namespace

std::string selectedLvl(std::string_view mode, int index) {
  return compose("SelectedLvl", mode, index);
}
std::string selectedLvl(std::string_view mode) {
  return compose("SelectedLvl", mode);
}
std::string totalLevelUnlocked(std::string_view mode) {
  return compose("TotalLevelUnlocked", mode);
}
std::string selectedLevel(std::string_view mode) {
  return compose("SelectedLevel", mode);
}
std::string modeUnlocked(int index) {
  return compose("ModeUnlocked", {}, index);
}
std::string currentGun(int index) {
  return compose("CurrentGun", {}, index);
}
std::string sliderLockedValue(int index) {
  return compose("SliderLockedValue", {}, index);
}

namespace {
// Digits of a non-negative index as the game writes them: no sign, no padding.
bool isIndex(std::string_view s) {
  // Rejects an empty string, more than 10 characters and padding: "0" passes, "07" does not.
  if (s.empty() || s.size() > 10 || (s.size() > 1 && s[0] == '0')) return false;
  for (const char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  // Ten digits equal the limit in length, so comparing text compares the numbers: "2147483647"
  // passes, "2147483648" fails.
  return s.size() < 10 || s <= "2147483647";
}

// What follows `prefix` in key, if key starts with it.
std::optional<std::string_view> after(std::string_view key, std::string_view prefix) {
  // A key equal to the prefix gives an empty view, not nullopt; knownType depends on that
  // difference.
  if (!key.starts_with(prefix)) return std::nullopt;
  return key.substr(prefix.size());
}

// What follows one of the mode names at the start of s.
std::optional<std::string_view> afterMode(std::string_view s) {
  // The first match is enough because no mode name begins another; a new name must keep that so.
  for (int i = 0; i < ModeTable::kModeCount; ++i)
    if (auto rest = after(s, ModeTable::name(i))) return rest;
  return std::nullopt;
}
}  // namespace

std::optional<engine::ValueType> knownType(std::string_view key) {
  using engine::ValueType;
  if (key == kMusic || key == kSound || key == kMouseSensitivity) return ValueType::Float;
  if (key == kInvertY) return ValueType::Int;
  if (auto index = after(key, "SliderLockedValue"); index && isIndex(*index))
    return ValueType::Float;
  static constexpr std::array<std::string_view, 25> kIntKeys = {
      kMode,       kTotalModesUnlocked,  kModeLevels,     kTotalCoins,  kCoins,
      kRoboId,     kSelectedGun,         kTutorialDone,   kFirstTime,   kFirstTimeCutScene,
      kTouch,      kPrivacyPolicyAccepted, kConcent,      kMobileControls, kRemoveAds,
      kDefault,    kQuality,             kControls,       kTotalScore,  kWeather,
      kEnviorment, kDifficulity,         kTotalLevelUnlocked, kDinoPack, kDinoPack2};
  for (const std::string_view known : kIntKeys)
    if (key == known) return ValueType::Int;
  for (const std::string_view prefix : {"ModeUnlocked", "CurrentGun"})
    if (auto index = after(key, prefix); index && isIndex(*index)) return ValueType::Int;
  // The mode name must end the key: "SelectedLevelCarMode" is an Int, "SelectedLevelCarMode3" is
  // unknown.
  for (const std::string_view prefix : {"SelectedLevel", "TotalLevelUnlocked"})
    if (auto rest = after(key, prefix); rest && afterMode(*rest) == std::string_view{})
      return ValueType::Int;
  if (auto rest = after(key, "SelectedLvl")) {
    // Both selectedLvl forms count, with and without an index.
    if (auto index = afterMode(*rest); index && (index->empty() || isIndex(*index)))
      return ValueType::Int;
  }
  return std::nullopt;
}

}  // namespace progresskeys
