#include "progress/ProgressKeys.h"

namespace progresskeys {
namespace {
std::string compose(std::string_view prefix, std::string_view mode) {
  std::string key;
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

}  // namespace progresskeys
