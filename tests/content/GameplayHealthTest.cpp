// The player's health in the gameplay scene as built for play: the level's soldiers see the
// robot, their pooled bullets lower its health on the HUD, a dead soldier stops firing, and the
// robot's death ends on the fail panel.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "combat/Kavrex_PoolManager.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "kits/SoldierGun.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "player/Kavrex_GameManger.h"
#include "support/GameplayStart.h"
#include "world/Health.h"

using namespace engine;

namespace {

struct GameplayHealthTest : testsupport::LevelOneTest {
  Health* health = nullptr;
  Kavrex_PoolManager* pool = nullptr;

  void SetUp() override {
    LevelOneTest::SetUp();
    startPlay();
    health = Health::instance.get();
    ASSERT_NE(health, nullptr);
    std::vector<Kavrex_PoolManager*> pools = eng.findObjectsOfType<Kavrex_PoolManager>();
    ASSERT_EQ(pools.size(), 1u);
    pool = pools[0];
  }
  std::vector<SoldierGun*> guns() { return eng.findObjectsOfType<SoldierGun>(); }
  int shots() {
    int n = 0;
    for (SoldierGun* g : guns()) n += g->shotsFired;
    return n;
  }
  int bulletsOut() const {
    int n = 0;
    for (const auto& b : pool->_bulletPool) n += b && b->activeInHierarchy();
    return n;
  }
};

TEST_F(GameplayHealthTest, SoldiersBulletsFromThePoolLowerTheHealthOnTheHud) {
  EXPECT_FLOAT_EQ(health->currentHealth, 100);
  ASSERT_FALSE(guns().empty());
  seconds(10);
  EXPECT_GT(shots(), 0);
  EXPECT_LT(health->currentHealth, 100);
  const std::string shown = std::to_string(static_cast<int>(health->currentHealth)) + "%";
  ASSERT_TRUE(health->healthtext);
  EXPECT_EQ(health->healthtext->text, shown);
  EXPECT_NEAR(health->healthImage->fillAmount(), health->currentHealth / 100, 1e-4f);
  // Bullets go back: the list holds no more than were ever out at once, and few are out.
  EXPECT_LE(bulletsOut(), static_cast<int>(guns().size()));
  EXPECT_EQ(pool->_bulletPool.size(), static_cast<size_t>(pool->_bullet));
}

TEST_F(GameplayHealthTest, DeadSoldiersStopFiring) {
  seconds(3);
  // The level sends in fresh soldiers for the fallen; only the fallen must fall silent.
  std::vector<Ref<SoldierGun>> fallen;
  std::vector<int> fired;
  for (SoldierGun* g : guns()) {
    ASSERT_TRUE(g->health);
    g->health->instantDeath();
    // Even a body left facing the robot stays silent.
    g->transform().setEulerAngles({0, g->transform().eulerAngles().y, 0});
    fallen.emplace_back(g);
    fired.push_back(g->shotsFired);
  }
  ASSERT_FALSE(fallen.empty());
  seconds(6);
  for (size_t i = 0; i < fallen.size(); ++i)
    if (fallen[i]) {
      EXPECT_EQ(fallen[i]->shotsFired, fired[i]) << i;
    }
}

TEST_F(GameplayHealthTest, AWonLevelTakesNoMoreHits) {
  // The win cutscene runs for seconds while soldiers still stand: a death then must not fail it.
  Kavrex_GameManger::instance->gameEssentials.gameWin = true;
  const int before = shots();
  seconds(8);
  EXPECT_GT(shots(), before);
  EXPECT_FLOAT_EQ(health->currentHealth, 100);
}

TEST_F(GameplayHealthTest, TheRobotsDeathEndsOnTheFailPanel) {
  Ref<Health> ref(*health);
  Toolkit_GameplayManager* gm = Toolkit_GameplayManager::Instance;
  health->ChangeHealth(-(health->currentHealth - 3));
  seconds(20);  // the soldiers finish it
  EXPECT_FALSE(ref);
  EXPECT_FALSE(Health::instance);
  EXPECT_LE(Health::lastHealth(), 0);
  seconds(2.5f);
  ASSERT_TRUE(gm->gameplayManager_FailPanel);
  EXPECT_TRUE(gm->gameplayManager_FailPanel->activeSelf());
  EXPECT_FALSE(gm->gameplayManager_CompletePanel->activeSelf());
}

}  // namespace
