/*
 * Runs an enemy's health through whole engine frames: a hit passed to TakeDamage waits 0.2 s, then
 * lowers the health and the bar, while a hit that lands on health already at or below zero kills
 * and pays coins. The tests build an enemy with makeChaser, step time with rig.run at 60 frames a
 * second, then read the health, bar, effects and stored coins. gtest makes a new fixture for each
 * test and WorldRig resets ProgressStore, so coins carry over between cases of one test but not
 * between tests.
 */
#include "world/Trelmo_EnemyHealth.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Log.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"
#include "world/ChaserRig.h"
#include "world/WorldRig.h"

using namespace engine;

namespace {

struct EnemyHealthTest : ::testing::Test {
  // Declared before rig, which keeps a reference to it and creates objects in it while being
  // constructed.
  Engine eng;
  WorldRig rig{eng};

  void SetUp() override { log::setQuiet(true); }
  void TearDown() override { log::setQuiet(false); }

  static int coins() { return ProgressStore::current().getInt(progresskeys::kCoins); }
  // One hit, left to land.
  void hitAndLand(Chaser& c, float amount) {
    c.health->TakeDamage(amount);
    // 15 frames, comfortably past the 0.2 s delay, so the hit has landed before the next one is
    // given.
    rig.run(0.25f);
  }
};

TEST_F(EnemyHealthTest, TheHitThatEmptiesTheHealthLeavesItStandingAndTheNextOneKills) {
  struct Case {
    const char* name;
    float amount;
    int hitsToEmpty;
    float leftAt;
  };
  // The uneven case overshoots: 100 - 4 * 30 = -20. The health keeps the negative value while the
  // bar's fill stops at 0.
  for (Case k : {Case{"gun shots", 10, 10, 0}, Case{"contact", 100, 1, 0},
                 Case{"uneven shots", 30, 4, -20}}) {
    SCOPED_TRACE(k.name);
    Chaser c = makeChaser(eng, enemyData(100), {.deathtime = 5});
    // The cases share one store, so the reward is checked as a difference.
    const int before = coins();
    for (int i = 0; i < k.hitsToEmpty; ++i) hitAndLand(c, k.amount);
    EXPECT_FLOAT_EQ(c.health->currentHealth, k.leftAt);
    EXPECT_FALSE(c.health->isDead);
    EXPECT_FLOAT_EQ(c.bar->fillAmount(), 0);
    EXPECT_TRUE(c.bar->gameObject().activeSelf());

    c.health->TakeDamage(k.amount);
    rig.run(0.15f);
    EXPECT_FALSE(c.health->isDead) << "the killing hit waits its 0.2 s too";
    rig.run(0.1f);
    EXPECT_TRUE(c.health->isDead);
    EXPECT_FLOAT_EQ(c.health->currentHealth, k.leftAt) << "the killing hit does no damage";
    EXPECT_FALSE(c.bar->gameObject().activeSelf());
    EXPECT_FALSE(c.agent->enabled());
    EXPECT_TRUE(c.deathFx->isPlaying());
    EXPECT_TRUE(c.anim->isInState("Death"));
    EXPECT_EQ(coins(), before + 1);
    eng.destroy(*c.root);
    eng.frame(0);
  }
}

TEST_F(EnemyHealthTest, HitsLandEachAfterItsOwnDelay) {
  Chaser c = makeChaser(eng, enemyData(100));
  c.health->TakeDamage(10);
  rig.run(0.1f);
  c.health->TakeDamage(25);
  // 6 + 3 frames make 0.15 s since the first hit, so neither has landed yet.
  rig.run(0.05f);
  EXPECT_FLOAT_EQ(c.health->currentHealth, 100);
  rig.run(0.07f);  // 0.22 s after the first hit, 0.12 s after the second
  EXPECT_FLOAT_EQ(c.health->currentHealth, 90);
  EXPECT_FLOAT_EQ(c.bar->fillAmount(), 0.9f);
  EXPECT_TRUE(c.hitFx->gameObject().activeSelf());
  EXPECT_TRUE(c.hitFx->isPlaying());
  rig.run(0.1f);
  EXPECT_FLOAT_EQ(c.health->currentHealth, 65);
  EXPECT_FLOAT_EQ(c.bar->fillAmount(), 0.65f);
}

TEST_F(EnemyHealthTest, ADeadEnemyTakesNoNewHitsButOnesAlreadyOnTheirWayStillLand) {
  Chaser c = makeChaser(eng, enemyData(100), {.deathtime = 5});
  hitAndLand(c, 100);
  c.health->TakeDamage(10);  // kills when it lands
  rig.run(0.1f);
  c.health->TakeDamage(10);  // on its way before the death
  // 6 + 7 frames put the first hit at about 0.217 s and the second at about 0.117 s: the enemy is
  // dead with one hit still pending.
  rig.run(0.12f);
  ASSERT_TRUE(c.health->isDead);
  EXPECT_FLOAT_EQ(c.health->currentHealth, 0);
  // Clears the effect left by earlier hits, so that seeing it play again proves the late hit
  // landed.
  c.hitFx->stop();
  c.hitFx->gameObject().setActive(false);

  rig.run(0.1f);
  EXPECT_FLOAT_EQ(c.health->currentHealth, -10);
  EXPECT_TRUE(c.hitFx->gameObject().activeSelf());
  EXPECT_TRUE(c.hitFx->isPlaying());

  const int paid = coins();
  c.health->TakeDamage(10);
  c.health->TakeDamage(100);
  rig.run(0.5f);
  EXPECT_FLOAT_EQ(c.health->currentHealth, -10);
  EXPECT_EQ(coins(), paid) << "no second death";
  EXPECT_EQ(paid, 1);
}

TEST_F(EnemyHealthTest, TheRewardIsPaidInWholeCoinsOnTopOfTheStoredCount) {
  struct Case {
    float reward;
    int paid;
  };
  // Fractions are dropped, not rounded: 2.9 pays 2 and 0.99 pays nothing. The huge reward stops at
  // the largest int, 5 + 2147483642 = 2147483647, instead of wrapping.
  for (Case k : {Case{2.9f, 2}, Case{1, 1}, Case{0.99f, 0}, Case{3, 3}, Case{1e12f, 2147483642}}) {
    SCOPED_TRACE(k.reward);
    ProgressStore::current().setInt(progresskeys::kCoins, 5);
    Chaser c = makeChaser(eng, enemyData(10, k.reward));
    hitAndLand(c, 10);
    hitAndLand(c, 10);
    ASSERT_TRUE(c.health->isDead);
    EXPECT_EQ(coins(), 5 + static_cast<long long>(k.paid));
    eng.destroy(*c.root);
    eng.frame(0);
  }
}

TEST_F(EnemyHealthTest, TheBodyGoesAfterItsDeathTime) {
  Chaser c = makeChaser(eng, enemyData(10), {.deathtime = 1.5f});
  hitAndLand(c, 10);
  c.health->TakeDamage(10);
  rig.run(0.2f);
  ASSERT_TRUE(c.health->isDead);
  // 1.3 s into a death time of 1.5 s the body still shows; the next 0.3 s carry it past the end.
  rig.run(1.3f);
  EXPECT_TRUE(c.root->activeSelf());
  EXPECT_FALSE(c.health->TotDone);
  rig.run(0.3f);
  EXPECT_FALSE(c.root->activeSelf());
  EXPECT_TRUE(c.health->TotDone);
}

TEST_F(EnemyHealthTest, ShownAgainItIsWholeWithAFullBarAndAWorkingAgent) {
  Chaser c = makeChaser(eng, enemyData(80), {.deathtime = 0.5f});
  const auto hitClip = c.audio->clip;
  EXPECT_FLOAT_EQ(c.health->currentHealth, 80);
  EXPECT_EQ(c.health->hitClip, hitClip);
  hitAndLand(c, 80);
  c.health->TakeDamage(1);
  // Covers the 0.2 s hit delay and the 0.5 s death time, so the object has hidden itself by then.
  rig.run(1);
  ASSERT_FALSE(c.root->activeSelf());
  c.audio->clip = std::make_shared<AudioClip>();  // the scene played something else meanwhile

  // Reactivating the object is the only step taken here, so the whole reset has to come from that.
  c.root->setActive(true);
  EXPECT_FALSE(c.health->isDead);
  EXPECT_FLOAT_EQ(c.health->currentHealth, 80);
  EXPECT_TRUE(c.bar->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(c.bar->fillAmount(), 1);
  EXPECT_TRUE(c.agent->enabled());
  EXPECT_EQ(c.audio->clip, hitClip);

  // And it dies again, and pays again.
  const int before = coins();
  hitAndLand(c, 80);
  hitAndLand(c, 1);
  EXPECT_TRUE(c.health->isDead);
  EXPECT_EQ(coins(), before + 1);
}

TEST_F(EnemyHealthTest, OptionalPartsMayBeMissingAndAMissingRecordFallsBackToDefaults) {
  Chaser c = makeChaser(eng, nullptr, {.animator = false, .effects = false});
  EXPECT_FLOAT_EQ(c.health->currentHealth, EnemyData{}.health);
  // Ten hits empty the default health and the eleventh kills without damage, which is why it ends
  // at 0 and not -10.
  for (int i = 0; i < 11; ++i) hitAndLand(c, 10);
  EXPECT_TRUE(c.health->isDead);
  EXPECT_FLOAT_EQ(c.health->currentHealth, 0);
}

}  // namespace
