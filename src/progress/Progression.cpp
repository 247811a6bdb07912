/*
 * Decides from the stored counters whether a completed level or a mode's progress unlocks
 * something, and writes the result back. Both unlock rules check everything before they open a
 * batch, so a refusal writes nothing and an unlock saves its two keys together.
 */
#include "progress/Progression.h"

#include <limits>

#include "progress/ModeTable.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

namespace progression {

bool unlockNextLevel(ProgressStore& store, std::string_view mode, std::int32_t completedIndex) {
  const std::string totalKey = progresskeys::totalLevelUnlocked(mode);
  const std::int32_t unlocked = store.getInt(totalKey, 1);
  // Widened so that the largest index cannot overflow. With 3 unlocked, index 2 matches (2 + 1 =
  // 3) and index 1 does not.
  if (static_cast<std::int64_t>(completedIndex) + 1 != unlocked) return false;
  if (unlocked == std::numeric_limits<std::int32_t>::max()) return false;
  ProgressStore::Batch batch(store);
  // The default of 1 matches the read above: an absent total becomes 2.
  store.addInt(totalKey, 1, 1);
  store.setInt(progresskeys::selectedLvl(mode, completedIndex + 1), 1);
  return true;
}

bool advanceModeUnlockChain(ProgressStore& store, std::string_view mode) {
  const int position = ModeTable::indexOf(mode);
  if (position < 0) return false;
  const std::int32_t head = store.getInt(progresskeys::kModeLevels, 0);
  if (head != position) return false;
  if (store.getInt(progresskeys::totalLevelUnlocked(mode), 1) < 5) return false;
  ProgressStore::Batch batch(store);
  store.addInt(progresskeys::kTotalModesUnlocked, 1, 1);
  store.addInt(progresskeys::kModeLevels, 1);
  return true;
}

void countLookPadTouch(ProgressStore& store) {
  if (store.getInt(progresskeys::kTouch, 0) <= 100) store.addInt(progresskeys::kTouch, 1);
}

}  // namespace progression
