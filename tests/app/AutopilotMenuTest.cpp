// The autopilot in the main menu: through the mode and level buttons to the highest open level
// of the mode it is told, the stored one, or, going on, the next mode not yet finished.
#include <string>

#include "app/Autopilot.h"
#include "frontend/MenuFixture.h"
#include "platform/sdk/SdkRuntime.h"
#include "progress/ModeTable.h"

using namespace engine;
using testsupport::MenuTest;

namespace {

struct AutopilotMenuTest : MenuTest {
  // Plays until the gameplay scene is up; false when it never came.
  bool playToGameplay(app::Autopilot& pilot, float limit = 20) {
    for (int i = 0; i < static_cast<int>(limit / kFrame); ++i) {
      if (eng.activeSceneName() == scenes::kGameplay) return true;
      pilot.step(eng);
      eng.frame(kFrame);
    }
    return false;
  }
};

TEST_F(AutopilotMenuTest, PicksTheHighestOpenLevelOfItsMode) {
  struct Case {
    const char* what;
    const char* told;  // --autopilot-mode; empty: none
    bool next;
    int storedMode;
    int carrerUnlocked;  // "TotalLevelUnlocked" of the first mode
    int wantMode;
    int wantLevel;
  };
  const Case cases[] = {
      {"the stored mode", "", false, 0, 4, 0, 3},
      {"a stored mode out of range", "", false, 9, 4, 0, 3},
      {"told the car mode", "CarMode", false, 0, 4, 1, 2},
      {"going on after the first mode is finished", "", true, 0, 11, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
    store().setInt(progresskeys::modeUnlocked(0), 1);
    store().setInt(progresskeys::kTotalModesUnlocked, 2);
    store().setInt(progresskeys::kMode, c.storedMode);
    store().setInt(progresskeys::totalLevelUnlocked("CarrerMode"), c.carrerUnlocked);
    for (int i = 0; i < 4; ++i) store().setInt(progresskeys::selectedLvl("CarrerMode", i), 1);
    for (int i = 0; i < 3; ++i) store().setInt(progresskeys::selectedLvl("CarMode", i), 1);
    open();
    app::Autopilot pilot(c.next);
    pilot.mode = c.told;
    ASSERT_TRUE(playToGameplay(pilot));
    EXPECT_EQ(store().getInt(progresskeys::kMode), c.wantMode);
    const std::string name(ModeTable::name(c.wantMode));
    EXPECT_EQ(store().getInt(progresskeys::selectedLevel(name), -1), c.wantLevel);
  }
}

TEST_F(AutopilotMenuTest, UnlocksALockedModeWithItsOfferFirst) {
  eng.service<SdkRuntime>().configure(AdsBehaviour::NoFill, 7);
  open();
  app::Autopilot pilot(false);
  pilot.mode = "BikeMode";
  ASSERT_TRUE(playToGameplay(pilot));
  EXPECT_EQ(store().getInt(progresskeys::modeUnlocked(3)), 1);
  EXPECT_EQ(store().getInt("UnlockBikeMode"), 3);
  EXPECT_EQ(store().getInt(progresskeys::kMode), 3);
  EXPECT_EQ(store().getInt(progresskeys::selectedLevel("BikeMode"), -1), 0);
}

}  // namespace
