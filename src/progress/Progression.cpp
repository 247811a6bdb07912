#include "progress/Progression.h"

#include <limits>

#include "progress/ModeTable.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

namespace progression {
namespace {
// Counters edited by hand could sit at the top of the range; they stay there.
std::int32_t plusOne(std::int32_t v) {
  return v == std::numeric_limits<std::int32_t>::max() ? v : v + 1;
}
}  // namespace

bool unlockNextLevel(ProgressStore& store, std::string_view mode, std::int32_t completedIndex) {
  const std::string totalKey = progresskeys::totalLevelUnlocked(mode);
  const std::int32_t unlocked = store.getInt(totalKey, 1);
  if (static_cast<std::int64_t>(completedIndex) + 1 != unlocked) return false;
  if (unlocked == std::numeric_limits<std::int32_t>::max()) return false;
  store.setInt(totalKey, unlocked + 1);
  store.setInt(progresskeys::selectedLvl(mode, completedIndex + 1), 1);
  return true;
}

bool advanceModeUnlockChain(ProgressStore& store, std::string_view mode) {
  const int position = ModeTable::indexOf(mode);
  if (position < 0) return false;
  const std::int32_t head = store.getInt(progresskeys::kModeLevels, 0);
  if (head != position) return false;
  if (store.getInt(progresskeys::totalLevelUnlocked(mode), 1) < 5) return false;
  store.setInt(progresskeys::kTotalModesUnlocked,
               plusOne(store.getInt(progresskeys::kTotalModesUnlocked, 1)));
  store.setInt(progresskeys::kModeLevels, head + 1);
  return true;
}

void countLookPadTouch(ProgressStore& store) {
  const std::int32_t touches = store.getInt(progresskeys::kTouch, 0);
  if (touches <= 100) store.setInt(progresskeys::kTouch, touches + 1);
}

}  // namespace progression
