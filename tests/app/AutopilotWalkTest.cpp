// The autopilot on foot with nothing in reach: it walks toward the nearest target with the
// movement axes until it can shoot, instead of standing and turning for ever.
#include <gtest/gtest.h>

#include <memory>

#include "app/Autopilot.h"
#include "content/SceneList.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/KeyValueBackend.h"
#include "player/Kavrex_GameManger.h"
#include "progress/ProgressStore.h"
#include "support/GameplayStart.h"

using namespace engine;

namespace {

struct AutopilotWalkTest : testsupport::LevelOneTest {
  std::unique_ptr<app::Autopilot> pilot;
  void play(int n) { LevelOneTest::play(*pilot, n); }
};

TEST_F(AutopilotWalkTest, WalksFromFarOffUntilItCanShoot) {
  struct Case {
    const char* name;
    Vec3 start;
  } cases[] = {
      {"out on the open ground south-east", {100, 0, -100}},
      {"out on the open ground north-west", {-105, 0, 105}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    pilot = std::make_unique<app::Autopilot>(false);  // a pilot whose last level has ended stops
    play(2 * 60);  // past the objective (it presses OK) and the level's intro
    Kavrex_GameManger* p = Kavrex_GameManger::instance;
    ASSERT_NE(p, nullptr);
    Transform* robot = p->playerComponent.player.get();
    ASSERT_TRUE(robot && robot->gameObject().activeInHierarchy());
    robot->setPosition(c.start);
    const int shotsBefore = p->weaponEssentials.PlayerWeaponEssentials.count;
    play(4 * 60);
    // Nothing is within the gun's range out there: no shooting yet, but on its way.
    EXPECT_EQ(p->weaponEssentials.PlayerWeaponEssentials.count, shotsBefore);
    EXPECT_GT(distance(robot->position(), c.start), 8) << "it walked";
    EXPECT_LT(robot->position().length(), c.start.length() - 8) << "toward the city";
    play(20 * 60);
    EXPECT_GT(p->weaponEssentials.PlayerWeaponEssentials.count, shotsBefore + 7)
        << "it came in range and fired";
    EXPECT_GT(p->gameEssentials.currentScore, 0) << "and hit something";
    TearDown();
  }
}

}  // namespace
