// The autopilot going on from level to level: on the fail panel it restarts the level, once,
// and plays the fresh scene; while the robot lies dead it stops shooting.
#include <gtest/gtest.h>

#include "app/Autopilot.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "player/Kavrex_GameManger.h"
#include "support/GameplayStart.h"
#include "world/Health.h"

using namespace engine;

namespace {

struct AutopilotRestartTest : testsupport::LevelOneTest {
  app::Autopilot pilot{true};
  void play(int n) { LevelOneTest::play(pilot, n); }
};

TEST_F(AutopilotRestartTest, RestartsALostLevelOnceAndPlaysTheNewScene) {
  play(3 * 60);
  Toolkit_GameplayManager* first = Toolkit_GameplayManager::Instance;
  ASSERT_NE(first, nullptr);
  Ref<Toolkit_GameplayManager> firstRef(*first);
  ASSERT_TRUE(Health::instance);
  Health::instance->ChangeHealth(-1000);
  play(60);
  // Dead: hands off the gun while the fail panel is on its way.
  EXPECT_FALSE(eng.input().getKey(key::A));
  play(90);
  EXPECT_EQ(pilot.levelsLost(), 1);
  play(5 * 60);
  EXPECT_EQ(pilot.levelsLost(), 1);  // pressed once, not every frame of the load
  EXPECT_FALSE(firstRef);            // the old scene is gone
  ASSERT_NE(Toolkit_GameplayManager::Instance, nullptr);
  EXPECT_EQ(Toolkit_GameplayManager::Instance->gameplayManager_SelectedLevel, 0);
  ASSERT_TRUE(Health::instance);
  EXPECT_GT(Health::instance->currentHealth, 50);
  EXPECT_EQ(pilot.outcome(), "");
}

}  // namespace
