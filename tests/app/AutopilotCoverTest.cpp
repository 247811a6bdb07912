// The autopilot on foot with its health low runs behind the building nearest to it, away from the
// nearest soldier, once a level, instead of standing in the open until it falls.
#include <gtest/gtest.h>

#include "app/Autopilot.h"
#include "platform/core/Engine.h"
#include "player/Kavrex_GameManger.h"
#include "support/GameplayStart.h"
#include "world/Health.h"
#include "world/Kavrex_BuldingConfig.h"

using namespace engine;

namespace {

struct AutopilotCoverTest : testsupport::LevelOneTest {
  app::Autopilot pilot{false};
  void play(int n) { LevelOneTest::play(pilot, n); }
};

TEST_F(AutopilotCoverTest, LowHealthRunsBehindTheNearestBuilding) {
  struct Case {
    float health;
    bool covers;
  } cases[] = {{30, true}, {90, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health);
    SetUp();
    play(2 * 60);  // past the objective and the level's intro
    Health* h = Health::instance.get();
    ASSERT_NE(h, nullptr);
    h->canDie = false;  // the run must not end in a death
    Transform* robot = Kavrex_GameManger::instance->playerComponent.player.get();
    const Vec3 start = robot->position();
    for (int i = 0; i < 25 * 60 && !pilot.coverTaken(); ++i) {
      h->currentHealth = c.health;  // whatever the soldiers do meanwhile
      play(1);
    }
    EXPECT_EQ(pilot.coverTaken(), c.covers);
    if (c.covers) {
      // It ran there: well away from where it stood, by a building.
      EXPECT_GT(distance(robot->position(), start), 10);
      bool byBuilding = false;
      eng.forEachObjectOfType<Kavrex_BuldingConfig>([&](Kavrex_BuldingConfig& b) {
        Vec3 off = b.transform().position() - robot->position();
        off.y = 0;
        byBuilding = byBuilding || off.length() < 12;
      });
      EXPECT_TRUE(byBuilding);
    }
    TearDown();
  }
}

}  // namespace
