/*
 * Looks modes up by index or by name in the fixed kModes table; name goes through find, so both
 * share one range check.
 */
#include "progress/ModeTable.h"

const ModeInfo* ModeTable::find(int index) {
  if (index < 0 || index >= kModeCount) return nullptr;
  return &kModes[static_cast<std::size_t>(index)];
}

std::string_view ModeTable::name(int index) {
  const ModeInfo* mode = find(index);
  return mode != nullptr ? mode->name : std::string_view{};
}

int ModeTable::indexOf(std::string_view name) {
  for (const ModeInfo& mode : kModes) {
    if (mode.name == name) return mode.index;
  }
  return -1;
}
