// The menu drawn from the stored keys: the mode grid's looks, each mode's level grid, the
// mode-unlock chain, choosing a level, the loading label and the panels by keyboard.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "frontend/MenuFixture.h"
#include "platform/app/Application.h"
#include "progress/ModeTable.h"

using namespace engine;
using testsupport::MenuTest;

namespace {

using Modes4 = std::array<int, 4>;

// One row: what is stored before the menu opens and the look expected at each mode index. In all
// the rows offerShown is the opposite of open, so an open mode carries no offer and a shut one
// does.
struct ModeGridCase {
  const char* what;
  // The marker has to stay clear of the values the rows really store, and those include a negative
  // count, -7.
  int totalModesUnlocked;  // -100: not stored
  Modes4 adUnlocked;       // "ModeUnlocked" + index
  Modes4 open;             // unlocked look expected
  Modes4 offerShown;       // child 3 expected
};

// The rows expect a mode to be open when its index is below the stored count or its own flag is
// exactly 1. A count of 2 opens indexes 0 and 1; a count of 1 with the flag of index 2 set opens 0
// and 2 and leaves 1 shut. Counts outside the range, such as 99 or -7, act like all modes or just
// the first.
TEST_F(MenuTest, TheModeGridTakesItsLooksFromTheKeys) {
  const ModeGridCase cases[] = {
      {"fresh store", -100, {1, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 1, 1}},
      {"two by progress", 2, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 1}},
      {"chain past the last mode", 5, {1, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}},
      {"hand-edited count far too high", 99, {1, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}},
      {"hand-edited count below zero", -7, {1, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 1, 1}},
      {"mode 2 by adverts only", 1, {1, 0, 1, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}},
      {"a flag that is not 1 unlocks nothing", 1, {1, 2, 0, 0}, {1, 0, 0, 0}, {0, 1, 1, 1}},
  };
  for (const ModeGridCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store for each row keeps keys from leaking into the next. It also drops the flag that
    // SetUp stored for mode 0, which is why every row lists that flag itself.
    ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
    if (c.totalModesUnlocked != -100)
      store().setInt(progresskeys::kTotalModesUnlocked, c.totalModesUnlocked);
    // A zero leaves the key out altogether, while the 2 in the last row really is written.
    for (int i = 0; i < 4; ++i)
      if (c.adUnlocked[i]) store().setInt(progresskeys::modeUnlocked(i), c.adUnlocked[i]);
    Toolkit_MainMenuManager& m = open();
    for (int i = 0; i < 4; ++i) {
      const std::string name(ModeTable::name(i));
      SCOPED_TRACE(name);
      GameObject& b = *m.Modes[i];
      EXPECT_EQ(b.name, name);
      EXPECT_EQ(b.getComponent<Button>()->interactable, c.open[i] == 1);
      EXPECT_EQ(m.ModesLock[i]->activeSelf(), c.open[i] == 0);
      // Child 1 goes with the open look, so it must be the reverse of the lock checked above it.
      EXPECT_EQ(b.transform().child(1)->gameObject().activeSelf(), c.open[i] == 1);
      EXPECT_EQ(b.transform().child(3)->gameObject().activeSelf(), c.offerShown[i] == 1);
    }
  }
}

// Walks through the modes in one menu session without rebuilding the scene, so a button left open
// by the previous mode would show up as a wrong level in the next.
TEST_F(MenuTest, EachModeOpensItsOwnLevelsAndLevelOneAlways) {
  // CarMode has levels 0..2 open; level 6 of BikeMode was opened by hand.
  store().setInt(progresskeys::kTotalModesUnlocked, 5);
  for (int i = 0; i < 3; ++i) store().setInt(progresskeys::selectedLvl("CarMode", i), 1);
  store().setInt(progresskeys::selectedLvl("BikeMode", 6), 1);
  store().setInt(progresskeys::selectedLvl("DinoMode", 4), 2);  // not 1: stays shut
  struct Case {
    const char* mode;
    std::vector<int> open;
  };
  // CarMode stands first and last on purpose: its second visit comes after three modes with other
  // flags and must give the same three levels.
  const Case cases[] = {
      {"CarMode", {0, 1, 2}}, {"BikeMode", {0, 6}},   {"DinoMode", {0}},
      {"CarrerMode", {0}},    {"CarMode", {0, 1, 2}},  // back again: nothing of the other modes
                                                       // stayed open
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    openLevels(c.mode);
    ASSERT_TRUE(active("Canvas/LevelSelectionPanel"));
    EXPECT_EQ(Toolkit_MainMenuManager::instance->selectedModeName, c.mode);
    // No level 0 flag was stored for DinoMode, BikeMode or CarrerMode, so a 1 here shows that
    // opening the mode writes it.
    EXPECT_EQ(store().getInt(progresskeys::selectedLvl(c.mode, 0)), 1);
    for (int i = 0; i < ModeTable::kLevelsPerMode; ++i) {
      const bool want = std::find(c.open.begin(), c.open.end(), i) != c.open.end();
      // Indexes count from 0 and the button names from 1, so the flag stored for index 6 of
      // BikeMode is seen on Level7.
      EXPECT_EQ(interactable(levelPath(i)), want) << "level " << i + 1;
      EXPECT_EQ(active(levelPath(i) + "/Lock"), !want) << "level " << i + 1;
    }
    // Both presses are needed: openLevels begins with Play on the main panel, and a click only
    // works on a button that is shown.
    click("Canvas/LevelSelectionPanel/Back");
    click("Canvas/ModeSelectionPanel/Back");
    frames(1);
  }
}

// The chain is held in two counters that step together, by one, when the mode at the head has at
// least five levels unlocked. CarMode is at the head when kModeLevels is 1: with five levels the
// pair goes from 1 and 2 to 2 and 3, with four it stays. A high count does not help a mode that is
// not at the head, nor one when the chain has ended.
TEST_F(MenuTest, TheUnlockChainMovesOnlyForTheModeAtItsHead) {
  struct Case {
    const char* what;
    // The values of kModeLevels and kTotalModesUnlocked before the menu opens; the two want fields
    // below are the same keys afterwards.
    int modeLevels, totalModes;
    const char* mode;
    int unlockedInMode;
    int wantModeLevels, wantTotalModes;
    bool thirdOpen;
  };
  const Case cases[] = {
      {"CarMode at the head with five", 1, 2, "CarMode", 5, 2, 3, true},
      {"CarMode at the head with four", 1, 2, "CarMode", 4, 1, 2, false},
      {"CarrerMode past the head", 1, 2, "CarrerMode", 9, 1, 2, false},
      {"CarMode before its turn", 0, 2, "CarMode", 7, 0, 2, false},
      {"the chain at its end", 4, 5, "BikeMode", 10, 4, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
    store().setInt(progresskeys::modeUnlocked(0), 1);
    store().setInt(progresskeys::kModeLevels, c.modeLevels);
    store().setInt(progresskeys::kTotalModesUnlocked, c.totalModes);
    store().setInt(progresskeys::totalLevelUnlocked(c.mode), c.unlockedInMode);
    Toolkit_MainMenuManager& m = open();
    openLevels(c.mode);
    EXPECT_EQ(store().getInt(progresskeys::kModeLevels), c.wantModeLevels);
    EXPECT_EQ(store().getInt(progresskeys::kTotalModesUnlocked), c.wantTotalModes);
    // The mode at index 2 needs a total of at least 3, so it is open for the totals 3 and 5 and
    // shut for 2.
    EXPECT_EQ(m.Modes[2]->getComponent<Button>()->interactable, c.thirdOpen);
  }
}

TEST_F(MenuTest, ChoosingALevelStoresItAndLoadsTheGameplayScene) {
  // CarMode has index 1, so a count of 2 is the least that opens it by progress.
  store().setInt(progresskeys::kTotalModesUnlocked, 2);
  // Starting from 0 makes the 1 expected later a proof that choosing the level stored the mode.
  store().setInt(progresskeys::kMode, 0);
  // Opens indexes 0 to 3, which makes 3 the last level that can be pressed and 4 the first that
  // cannot.
  for (int i = 0; i < 4; ++i) store().setInt(progresskeys::selectedLvl("CarMode", i), 1);
  open();
  openLevels("CarMode");
  EXPECT_FALSE(click(levelPath(4)));  // shut: a press does nothing
  EXPECT_FALSE(store().hasKey(progresskeys::selectedLevel("CarMode")));
  ASSERT_TRUE(click(levelPath(3)));
  // The default of -1 tells a missing key from a stored level 0.
  EXPECT_EQ(store().getInt(progresskeys::selectedLevel("CarMode"), -1), 3);
  EXPECT_EQ(store().getInt(progresskeys::kMode), 1);
  EXPECT_EQ(store().getInt(progresskeys::selectedLvl("CarMode")), 1);  // the level button's flag
  EXPECT_TRUE(active("Canvas/LoadingPanel"));
  bool counted = false;
  // Waits at most 120 frames, two seconds of game time, so a load that never ends fails the check
  // below instead of hanging the run.
  for (int i = 0; i < 120 && eng.activeSceneName() != scenes::kGameplay; ++i) {
    const std::string shown = text("Canvas/LoadingPanel/Percent");
    // The starting label and the marker for a missing text do not count; only some other figure
    // shows that the percentage moved during the load.
    if (shown != "0%" && shown != "<none>") counted = true;
    frames(1);
  }
  EXPECT_EQ(eng.activeSceneName(), scenes::kGameplay);
  EXPECT_TRUE(counted);
}

// SelectLevel is called directly because no mode button was pressed. The level then goes under the
// key with no mode name after it, and the stored mode 2 must survive.
TEST_F(MenuTest, ALevelChosenWithNoModeKeepsTheStoredMode) {
  store().setInt(progresskeys::kMode, 2);
  Toolkit_MainMenuManager& m = open();
  ASSERT_TRUE(m.selectedModeName.empty());
  m.SelectLevel(4);
  EXPECT_EQ(store().getInt("SelectedLevel", -1), 4);
  EXPECT_EQ(store().getInt(progresskeys::kMode), 2);
  for (int i = 0; i < 60 && eng.activeSceneName() != scenes::kGameplay; ++i) frames(1);
  EXPECT_EQ(eng.activeSceneName(), scenes::kGameplay);
}

TEST(MenuLoadingLabel, ShowsTheWholePercentNeverRoundedUp) {
  // The label is cut down to a whole percent and held between 0 and 100, so 0.999 gives 99 and 1.5
  // gives 100. As a float 0.45 is slightly less than 0.45, so cutting the exact product would give
  // 44; the row requires 45.
  const std::pair<float, const char*> cases[] = {{0, "0%"},       {0.456f, "45%"}, {0.45f, "45%"},
                                                 {0.999f, "99%"}, {1, "100%"},     {-0.2f, "0%"},
                                                 {1.5f, "100%"}};
  for (auto [progress, want] : cases)
    EXPECT_EQ(Toolkit_MainMenuManager::loadingLabel(progress), want) << progress;
}

TEST_F(MenuTest, UnlockingALevelFromTheMenuOpensItAndCounts) {
  Toolkit_MainMenuManager& m = open();
  openLevels("CarrerMode");
  ASSERT_FALSE(interactable(levelPath(1)));
  // The argument is an index, so 1 opens Level2. The count goes to 2 because the first level is
  // already counted, and the manager's own field must agree with the store.
  m.MainMenuLevelSelection(1);
  EXPECT_TRUE(interactable(levelPath(1)));
  EXPECT_EQ(store().getInt(progresskeys::selectedLvl("CarrerMode", 1)), 1);
  EXPECT_EQ(store().getInt(progresskeys::totalLevelUnlocked("CarrerMode")), 2);
  EXPECT_EQ(m.mainMenuManager_TotalLevelUnlocked, 2);
  // Unlock-all writes its own key only; the grid is drawn from the per-level flags.
  m.UnlockAllLevels();
  EXPECT_EQ(store().getInt(progresskeys::kTotalLevelUnlocked), ModeTable::kLevelsPerMode);
  EXPECT_FALSE(interactable(levelPath(2)));
}

// The shown count is held between 0 and 10: 14 reads as 10 and -4 as 0. CarrerMode has no key here
// and still shows 1.
TEST_F(MenuTest, ModeCountersShowOpenLevelsCappedAtTen) {
  store().setInt(progresskeys::totalLevelUnlocked("CarMode"), 14);
  store().setInt(progresskeys::totalLevelUnlocked("DinoMode"), 3);
  store().setInt(progresskeys::totalLevelUnlocked("BikeMode"), -4);
  open();
  const std::pair<const char*, const char*> cases[] = {
      {"CarrerMode", "1/10"}, {"CarMode", "10/10"}, {"DinoMode", "3/10"}, {"BikeMode", "0/10"}};
  click("Canvas/MainMenuPanel/Play");
  for (auto [mode, want] : cases) EXPECT_EQ(text(modePath(mode) + "/Open/Count"), want) << mode;
}

TEST_F(MenuTest, EveryPanelOpensAndClosesByKeyboard) {
  open();
  struct Step {
    int key;
    const char* shown;
    const char* hidden;
  };
  // Enter presses the lit button (Play first); Escape goes back a panel each time.
  const Step steps[] = {
      {key::Return, "Canvas/ModeSelectionPanel", "Canvas/MainMenuPanel"},
      {key::Return, "Canvas/LevelSelectionPanel", "Canvas/ModeSelectionPanel"},
      {key::Escape, "Canvas/ModeSelectionPanel", "Canvas/LevelSelectionPanel"},
      {key::Escape, "Canvas/MainMenuPanel", "Canvas/ModeSelectionPanel"},
      {key::Escape, "Canvas/ExitPanel", "Canvas/MainMenuPanel"},
      {key::Escape, "Canvas/MainMenuPanel", "Canvas/ExitPanel"},
  };
  // The rows form one walk: each starts on the panel the row before it left open, so they cannot
  // be reordered or dropped singly.
  for (const Step& s : steps) {
    tap(s.key);
    EXPECT_TRUE(active(s.shown)) << s.shown;
    EXPECT_FALSE(active(s.hidden)) << s.hidden;
  }
  // Tab lights the next button: SHOP, then SETTINGS.
  for (const char* panel : {"Canvas/ShopPanel", "Canvas/SettingsPanel"}) {
    SCOPED_TRACE(panel);
    tap(key::Tab);
    // Settings takes two Tabs although the round before ended on Shop, since coming back to the
    // main panel lights Play again.
    if (std::string(panel) == "Canvas/SettingsPanel") tap(key::Tab);
    tap(key::Return);
    EXPECT_TRUE(active(panel));
    EXPECT_FALSE(active("Canvas/MainMenuPanel"));
    tap(key::Escape);
    EXPECT_TRUE(active("Canvas/MainMenuPanel"));
    EXPECT_FALSE(active(panel));
  }
}

// The waits add up from the call: at 0.1 s the panel is still hidden, at 0.4 s it is up, and by
// 1.4 s it has gone, so the next id starts with it hidden.
TEST_F(MenuTest, TheAdvertWaitPanelComesAndGoesWhateverTheId) {
  Toolkit_MainMenuManager& m = open();
  for (int id : {0, 1, 2}) {
    SCOPED_TRACE(id);
    m.Show_Intertial_Ad(id);
    seconds(0.1f);
    EXPECT_FALSE(active("Canvas/AdWaitPanel"));
    seconds(0.3f);
    EXPECT_TRUE(active("Canvas/AdWaitPanel"));
    seconds(1.f);
    EXPECT_FALSE(active("Canvas/AdWaitPanel"));
  }
}

TEST_F(MenuTest, LinksOpenOnlyThroughTheCheckedOpener) {
  Toolkit_MainMenuManager& m = open();
  auto& app = eng.service<Application>();
  std::vector<std::string> started;
  // Stands in for starting a program and keeps only the arguments after the program name, so each
  // link that gets through adds its text to the list.
  app.setLauncher([&](const std::vector<std::string>& argv) {
    started.insert(started.end(), argv.begin() + 1, argv.end());
    return true;
  });
  click("Canvas/MainMenuPanel/RateUs");
  m.OpenUrl("file:///etc/passwd");
  m.OpenUrl("javascript:alert(1)");
  // Three links were asked for and one may pass. This has to be an ASSERT because the next line
  // reads the first entry.
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].rfind("https://", 0), 0u) << started[0];
}

}  // namespace
