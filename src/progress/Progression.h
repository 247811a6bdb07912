#pragma once
// The progression rules that the stored keys encode: unlocking the next level of a mode, the
// chain that unlocks one mode after another, and the look pad's touch counter.
#include <cstdint>
#include <string_view>

class ProgressStore;

namespace progression {

// A level of `mode` was completed. When it was the highest unlocked one, "TotalLevelUnlocked" +
// mode grows by one and "SelectedLvl" + mode + (index + 1) is set to 1; replaying an earlier
// level unlocks nothing. Completing index 9 unlocks a level 10 that no level list shows. The
// mode name is used as given, so an empty one (a stored "Mode" outside 0..3) builds its keys
// with an empty mode part. Returns whether a level was unlocked.
bool unlockNextLevel(ProgressStore& store, std::string_view mode, std::int32_t completedIndex);

// Advances the mode-unlock chain for `mode`: only the mode at the chain's head ("modeLevels")
// counts, and only once it has 5 or more unlocked levels; then "TotalModesUnlocked" and
// "modeLevels" grow by one. After "BikeMode" the head is 4, which names no mode, and the chain
// stops. Returns whether it advanced.
bool advanceModeUnlockChain(ProgressStore& store, std::string_view mode);

// One finger move on the look pad: "TOUCH" counts up while it is 100 or less, so it stops at 101.
void countLookPadTouch(ProgressStore& store);

}  // namespace progression
