/*
 * Follows a soldier's death from its health through SoldierDeathHandler to the level's counters,
 * the score, two shared blast effects and the death cry. The fixture links a level to the gameplay
 * manager and runs one frame before any damage, so the handler has started when a death comes.
 * Counters and score are read straight after the kill; the effects' end and the replacement enemy
 * need rig time.
 */
#include "world/SoldierDeathHandler.h"

#include <gtest/gtest.h>

#include "gameplay/Toolkit_SoundManager.h"
#include "kits/HitBox.h"
#include "platform/audio/AudioSystem.h"
#include "world/WorldRig.h"

using namespace engine;

namespace {

struct SoldierDeathTest : ::testing::Test {
  Engine eng;
  WorldRig rig{eng};
  Toolkit_GameplayManager& gpm = rig.gameplay(false);
  Kavrex_lLevelManager& level = eng.createObject("Level").addComponent<Kavrex_lLevelManager>();
  GameObject& soldier = eng.createObject("Soldier");
  SoldierHealth& health = soldier.addComponent<SoldierHealth>();
  SoldierDeathHandler& handler = soldier.addComponent<SoldierDeathHandler>();

  void SetUp() override {
    level.maxEnemies = 10;
    // Starts at three so that a kill has a live enemy to take away, giving 2.
    level.currentliveenemies = 3;
    gpm.levelmanager = &level;
    eng.frame(1.f / 60);
  }
  const Ref<GameObject>& fx(bool soul) const {
    return soul ? rig.gm->gameEssentials.soulblastParticle
                : rig.gm->gameEssentials.EnemyblastParticle;
  }
};

TEST_F(SoldierDeathTest, KillCountsScoresAndPlaysBothSharedEffects) {
  // One hit of 60 must not kill and two must, so the starting health is above 60 and no more than
  // 120.
  health.takeDamage(60, 0, {});
  EXPECT_EQ(level.DeadEnemies, 0);
  health.takeDamage(60, 0, {});
  EXPECT_EQ(level.currentliveenemies, 2);
  EXPECT_EQ(level.DeadEnemies, 1);
  EXPECT_EQ(rig.score(), WorldRig::kEnemyScore);
  for (bool soul : {false, true}) {
    EXPECT_TRUE(fx(soul)->activeSelf());
    EXPECT_TRUE(WorldRig::playing(fx(soul)));
  }
  health.takeDamage(60, 0, {});  // already dead: no second report
  EXPECT_EQ(level.DeadEnemies, 1);
  EXPECT_EQ(rig.score(), WorldRig::kEnemyScore);

  // The soul effect is still on at 1.4 s, and both effects must be off and silent by 1.6 s.
  rig.run(1.4f);
  EXPECT_TRUE(fx(true)->activeSelf());
  rig.run(0.2f);
  for (bool soul : {false, true}) {
    EXPECT_FALSE(fx(soul)->activeSelf());
    EXPECT_FALSE(WorldRig::playing(fx(soul)));
  }
}

TEST_F(SoldierDeathTest, EffectsRunOnWhenTheSoldierIsHiddenAtOnce) {
  health.instantDeath();
  // Hidden in the same moment as the death, the soldier cannot be what ends the effects; they
  // still have to stop on time.
  soldier.setActive(false);
  EXPECT_EQ(level.DeadEnemies, 1);
  rig.run(1.6f);
  EXPECT_FALSE(fx(false)->activeSelf());
  EXPECT_FALSE(fx(true)->activeSelf());
}

TEST_F(SoldierDeathTest, KillTellsTheLevelWhichSchedulesAReplacement) {
  GameObject& spawn = eng.createObject("Spawn");
  GameObject& enemy = eng.createObject("Enemy");
  // The template stays inactive. What counts is the new object placed under the spawn point within
  // 1.1 s of the death.
  enemy.setActive(false);
  level.Spawnpoints = {&spawn.transform()};
  level.enemyPrefab = {&enemy};
  health.instantDeath();
  rig.run(1.1f);
  EXPECT_EQ(level.totalenemiesSpawned, 1);
  EXPECT_EQ(spawn.transform().childCount(), 1);
}

TEST_F(SoldierDeathTest, EachSpawnedCopyReportsOnlyItsOwnDeath) {
  // The original has already started when it is copied, so the copy's handler must follow the
  // copy's own health. One death has to give a count of 1, neither 0 nor 2.
  GameObject& copy = eng.instantiate(soldier, {}, Quat{});
  // Lets the copy's start code run before it is killed.
  eng.frame(1.f / 60);
  copy.getComponent<SoldierHealth>()->instantDeath();
  EXPECT_EQ(level.DeadEnemies, 1);
  EXPECT_FALSE(health.isDead());
  health.instantDeath();
  EXPECT_EQ(level.DeadEnemies, 2);
  EXPECT_EQ(rig.score(), 2 * WorldRig::kEnemyScore);
}

TEST_F(SoldierDeathTest, DeathCryIsPlayed) {
  auto& sm = eng.createObject("Sound").addComponent<Toolkit_SoundManager>();
  auto& src = eng.createObject("Cry").addComponent<AudioSource>();
  sm.enmeyDeath = &src;
  // With a single clip in the list, the cry must be Cry0 however the clip is chosen.
  sm.SoundManager_EnemyDeathClips = {AudioClip::create("Cry0", 1)};
  eng.frame(1.f / 60);
  health.instantDeath();
  EXPECT_TRUE(src.isPlaying());
  ASSERT_TRUE(src.clip);
  EXPECT_EQ(src.clip->name, "Cry0");
}

TEST_F(SoldierDeathTest, WithoutALevelTheScoreStillCounts) {
  // Undoes the link made in SetUp. The handler has to get past the absent level and still reach
  // the score.
  gpm.levelmanager = nullptr;
  health.instantDeath();
  EXPECT_EQ(rig.score(), WorldRig::kEnemyScore);
}

}  // namespace
