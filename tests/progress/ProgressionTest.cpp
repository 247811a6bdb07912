/*
 * Checks the composed storage keys, the mode table, the two unlock functions and the touch
 * counter, each against a ProgressStore that lives only inside one test. unlockNextLevel raises a
 * mode's "TotalLevelUnlocked" count, and advanceModeUnlockChain then reads that count, so the
 * chain test calls them in that order after each level. Most expectations spell the keys out as
 * literals, so a changed prefix fails here even if the code that writes and reads it agrees with
 * itself.
 */
#include "progress/Progression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress/ModeTable.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

namespace {

using progression::advanceModeUnlockChain;
using progression::countLookPadTouch;
using progression::unlockNextLevel;

// Taken before and after a call to show that it wrote nothing: a new key, a changed number or a
// different entry order makes the two vectors differ. Only intValue is copied, so other parts of
// an entry are not compared.
std::vector<std::pair<std::string, std::int32_t>> snapshot(const ProgressStore& store) {
  std::vector<std::pair<std::string, std::int32_t>> out;
  for (const auto& e : store.entries()) out.emplace_back(e.key, e.value.intValue);
  return out;
}

TEST(ProgressKeysTest, ComposedKeysArePlainConcatenations) {
  struct Case {
    std::string key;
    const char* expected;
  };
  // "SelectedLvl" and "SelectedLevel" are separate prefixes and must not be merged. An empty mode
  // name adds no separator or placeholder, so prefix, "" and 1 give "SelectedLvl1".
  const Case cases[] = {
      {progresskeys::selectedLvl("CarMode", 3), "SelectedLvlCarMode3"},
      {progresskeys::selectedLvl("BikeMode", 10), "SelectedLvlBikeMode10"},
      {progresskeys::selectedLvl("DinoMode"), "SelectedLvlDinoMode"},
      {progresskeys::selectedLvl("", 1), "SelectedLvl1"},
      {progresskeys::totalLevelUnlocked("CarrerMode"), "TotalLevelUnlockedCarrerMode"},
      {progresskeys::selectedLevel("DinoMode"), "SelectedLevelDinoMode"},
      {progresskeys::modeUnlocked(0), "ModeUnlocked0"},
      {progresskeys::currentGun(12), "CurrentGun12"},
      {progresskeys::sliderLockedValue(2), "SliderLockedValue2"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.key, c.expected);
}

TEST(ProgressModeTableTest, NamesFormsAndVehiclesByIndex) {
  struct Case {
    int index;
    const char* name;
    int form;
    bool aim;
    int vehicle;
  };
  const Case cases[] = {{0, "CarrerMode", 1, true, -1},
                        {1, "CarMode", 2, false, 0},
                        {2, "DinoMode", 3, false, -1},
                        {3, "BikeMode", 4, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ModeInfo* mode = ModeTable::find(c.index);
    // A fatal check, because the lines below dereference the pointer.
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(ModeTable::name(c.index), c.name);
    EXPECT_EQ(ModeTable::indexOf(c.name), c.index);
    EXPECT_EQ(mode->controlerForm, c.form);
    EXPECT_EQ(mode->aimStance, c.aim);
    EXPECT_EQ(mode->vehicleId, c.vehicle);
  }
  // 4 is the first index past the table, and -1 is what indexOf returns for an unknown name, so
  // feeding that result back into find must give null.
  for (int outside : {-1, 4, 100}) {
    EXPECT_EQ(ModeTable::find(outside), nullptr);
    EXPECT_TRUE(ModeTable::name(outside).empty());
  }
  // Names match case-sensitively, and the empty name that name() returns for an outside index does
  // not map back to a mode.
  EXPECT_EQ(ModeTable::indexOf("carmode"), -1);
  EXPECT_EQ(ModeTable::indexOf(""), -1);
}

TEST(ProgressionTest, CompletingTheHighestUnlockedLevelUnlocksTheNext) {
  struct Case {
    const char* name;
    int storedUnlocked;  // 0: key absent (reads 1)
    int completed;
    bool unlocks;
  };
  // The stored number is a count while the completed level is a zero-based index, so a level
  // unlocks only when completed + 1 equals the count. With 4 stored, levels 0 to 3 are open and
  // completing 3 opens level 4.
  const Case cases[] = {
      {"first level of a fresh mode", 0, 0, true},
      {"highest unlocked", 4, 3, true},
      {"last level", 10, 9, true},
      {"replaying an earlier level", 5, 2, false},
      {"replaying level 0", 3, 0, false},
      {"beyond the unlocked ones", 2, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressStore store;
    if (c.storedUnlocked != 0) store.setInt("TotalLevelUnlockedCarMode", c.storedUnlocked);
    const auto before = snapshot(store);
    EXPECT_EQ(unlockNextLevel(store, "CarMode", c.completed), c.unlocks);
    if (!c.unlocks) {
      // A refused unlock must leave the store untouched, including not writing the default count.
      EXPECT_EQ(snapshot(store), before);
      continue;
    }
    const std::string next = "SelectedLvlCarMode" + std::to_string(c.completed + 1);
    // Completing index 3 opens index 4, which makes 5 levels: hence + 2 for the count and + 1 for
    // the flag's key.
    EXPECT_EQ(store.getInt("TotalLevelUnlockedCarMode", 1), c.completed + 2);
    EXPECT_EQ(store.getInt(next), 1);
    // A fresh mode gains two entries, the count and the flag. Otherwise the count is overwritten
    // in place and only the flag is new.
    EXPECT_EQ(store.entries().size(), before.size() + (c.storedUnlocked == 0 ? 2 : 1));
  }
}

TEST(ProgressionTest, CompletingIndexNineUnlocksAnEleventhLevelThatNoListShows) {
  ProgressStore store;
  store.setInt("TotalLevelUnlockedBikeMode", 10);
  ASSERT_TRUE(unlockNextLevel(store, "BikeMode", 9));
  EXPECT_EQ(store.getInt("TotalLevelUnlockedBikeMode", 1), 11);
  // The flag carries the zero-based index 10 while the count reads 11; the count is not capped at
  // 10.
  EXPECT_EQ(store.getInt("SelectedLvlBikeMode10"), 1);
  // Replaying it afterwards changes nothing.
  EXPECT_FALSE(unlockNextLevel(store, "BikeMode", 9));
  EXPECT_EQ(store.getInt("TotalLevelUnlockedBikeMode", 1), 11);
}

TEST(ProgressionTest, AnEmptyModeNameBuildsKeysWithoutAModePart) {
  ProgressStore store;
  EXPECT_TRUE(unlockNextLevel(store, "", 0));
  EXPECT_EQ(store.getInt("TotalLevelUnlocked"), 2);
  EXPECT_EQ(store.getInt("SelectedLvl1"), 1);
  // 9 is well above the five levels the chain asks for, so the refusal below comes from the name
  // and not from the count.
  store.setInt("TotalLevelUnlocked", 9);
  EXPECT_FALSE(advanceModeUnlockChain(store, ""));
  EXPECT_FALSE(store.hasKey("TotalModesUnlocked"));
}

// Plays the first four levels of each mode in chain order, as a player would.
TEST(ProgressionTest, TheChainUnlocksOneModeAfterAnotherAndStopsAfterBikeMode) {
  ProgressStore store;
  int modesUnlocked = 1;
  for (const ModeInfo& mode : ModeTable::kModes) {
    SCOPED_TRACE(std::string(mode.name));
    for (int level = 0; level < 4; ++level) {
      unlockNextLevel(store, mode.name, level);
      const bool advanced = advanceModeUnlockChain(store, mode.name);
      // Completing level 3 raises the count from 4 to 5, the number at which the chain moves on;
      // the three earlier levels leave it at 2, 3 and 4.
      EXPECT_EQ(advanced, level == 3) << "level " << level;
      if (advanced) ++modesUnlocked;
      EXPECT_EQ(store.getInt("TotalModesUnlocked", 1), modesUnlocked);
    }
    // "modeLevels" holds the index of the mode whose turn it is, so finishing mode 0 leaves 1.
    EXPECT_EQ(store.getInt("modeLevels"), mode.index + 1);
  }
  // The count starts at 1 and each of the four modes adds one, so it ends at 5, one more than
  // there are modes.
  EXPECT_EQ(store.getInt("TotalModesUnlocked", 1), 5);
  EXPECT_EQ(store.getInt("modeLevels"), 4);

  // Nothing moves it any more.
  const auto before = snapshot(store);
  // Every mode still has its 5 levels stored, so it is the head, now 4 and equal to no mode's
  // index, that blocks further steps.
  for (const ModeInfo& mode : ModeTable::kModes) {
    EXPECT_FALSE(advanceModeUnlockChain(store, mode.name));
  }
  EXPECT_EQ(snapshot(store), before);
}

TEST(ProgressionTest, TheChainAdvancesOnlyAtItsHead) {
  struct Case {
    const char* name;
    const char* mode;
    int head;      // "modeLevels"; -1: absent
    int unlocked;  // "TotalLevelUnlocked" + mode; -1: absent
    bool advances;
  };
  // Two conditions must hold together: the mode's index equals the head, with an absent head read
  // as 0, and at least 5 levels are unlocked. DinoMode has index 2, so head 2 with 8 levels
  // passes.
  const Case cases[] = {
      {"CarMode's fourth level before CarrerMode's", "CarMode", -1, 5, false},
      {"CarMode's fourth level while the head is 0", "CarMode", 0, 5, false},
      {"head with fewer than 5 levels", "CarrerMode", 0, 4, false},
      {"head with no levels stored", "CarrerMode", -1, -1, false},
      {"head with 5 levels", "CarrerMode", -1, 5, true},
      {"head reached later, e.g. by the level list", "DinoMode", 2, 8, true},
      {"a mode behind the head", "CarrerMode", 2, 10, false},
      {"not a mode name", "carmode", 1, 9, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressStore store;
    if (c.head >= 0) store.setInt("modeLevels", c.head);
    if (c.unlocked >= 0) store.setInt(progresskeys::totalLevelUnlocked(c.mode), c.unlocked);
    store.setInt("TotalModesUnlocked", 2);
    const auto before = snapshot(store);
    EXPECT_EQ(advanceModeUnlockChain(store, c.mode), c.advances);
    if (c.advances) {
      EXPECT_EQ(store.getInt("TotalModesUnlocked"), 3);
      // An absent head counts as 0, so the first advance stores 1; a head of 2 becomes 3.
      EXPECT_EQ(store.getInt("modeLevels"), std::max(c.head, 0) + 1);
    } else {
      EXPECT_EQ(snapshot(store), before);
    }
  }
}

TEST(ProgressionTest, TouchCounterStopsAt101) {
  ProgressStore store;
  for (int i = 0; i < 50; ++i) countLookPadTouch(store);
  EXPECT_EQ(store.getInt("TOUCH"), 50);
  for (int i = 0; i < 500; ++i) countLookPadTouch(store);
  EXPECT_EQ(store.getInt("TOUCH"), 101);

  // Pins the boundary: a stored 100 still counts up to 101, and the next touch adds nothing.
  store.setInt("TOUCH", 100);
  countLookPadTouch(store);
  countLookPadTouch(store);
  EXPECT_EQ(store.getInt("TOUCH"), 101);
}

}  // namespace
