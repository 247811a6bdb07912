#pragma once
// The four modes. The index is the value stored under "Mode", the position of the mode's button
// in the menu and of its "ModeUnlocked" flag, and its place in the mode-unlock chain.
#include <array>
#include <string_view>

struct ModeInfo {
  int index;
  std::string_view name;
  int controlerForm;  // `Controler` at level start: 1 player, 2 car, 3 dino, 4 bike
  bool aimStance;     // the robot starts with its aim stance on
  int vehicleId;      // vehicle of the vehicle scene controller; -1: none, no transformation
};

class ModeTable {
 public:
  static constexpr int kModeCount = 4;
  static constexpr int kLevelsPerMode = 10;

  static constexpr std::array<ModeInfo, kModeCount> kModes = {{
      {0, "CarrerMode", 1, true, -1},
      {1, "CarMode", 2, false, 0},
      {2, "DinoMode", 3, false, -1},
      {3, "BikeMode", 4, false, 1},
  }};

  // nullptr for an index outside 0..3.
  static const ModeInfo* find(int index);
  // Empty for an index outside 0..3.
  static std::string_view name(int index);
  // -1 when the name is not one of the four (names are case-sensitive).
  static int indexOf(std::string_view name);
};
