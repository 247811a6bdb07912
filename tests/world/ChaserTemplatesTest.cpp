// The chasing enemies and the dummy as the content builds them: copies chase, die and pay, and
// every kind grows harder level by level.
#include <gtest/gtest.h>

#include "content/GameplayLevels.h"
#include "content/SceneBuilder.h"
#include "content/gameplay/GameplayEnemies.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "progress/ProgressKeys.h"
#include "world/Demo.h"
#include "world/Health.h"
#include "world/Kavrex_Detection.h"
#include "world/Trelmo_EnemyAttack.h"
#include "world/Trelmo_EnemyHealth.h"
#include "world/WorldRig.h"

using namespace engine;
using content::gameplay::ChaserKind;

namespace {

// Listed by hand and not tied to kChaserKinds, so a new kind is covered by the tuning test only
// once it is added here.
constexpr ChaserKind kKinds[] = {ChaserKind::RobotDog, ChaserKind::Brute, ChaserKind::GroundDrone};

TEST(ChaserTuning, EveryKindGetsFasterTougherAndHarderHittingLevelByLevel) {
  for (ChaserKind kind : kKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    // Level 0 has to give the same health as level 1.
    EXPECT_EQ(content::gameplay::chaserData(kind, 0).health,
              content::gameplay::chaserData(kind, 1).health);
    // Neighbouring levels are compared in pairs, from 1 with 2 up to 9 with 10.
    for (int level = 1; level < 10; ++level) {
      const EnemyData a = content::gameplay::chaserData(kind, level);
      const EnemyData b = content::gameplay::chaserData(kind, level + 1);
      EXPECT_GT(b.health, a.health);
      EXPECT_GT(b.speed, a.speed);
      EXPECT_GT(b.damage, a.damage);
      // Attack time and reward may stay level between steps, unlike health, speed and damage,
      // which must rise strictly. Attack time must also stay above zero however far it shrinks.
      EXPECT_LE(b.attackTime, a.attackTime);
      EXPECT_GT(b.attackTime, 0);
      EXPECT_GE(b.rewardcoins, a.rewardcoins);
    }
  }
  // The kinds differ: the dog outruns the brute, the brute outlasts the dog.
  const EnemyData dog = content::gameplay::chaserData(ChaserKind::RobotDog, 1);
  const EnemyData brute = content::gameplay::chaserData(ChaserKind::Brute, 1);
  EXPECT_GT(dog.speed, brute.speed);
  EXPECT_GT(brute.health, dog.health);
}

// Members are built in declaration order: chasers needs b and holder, and those need eng, so it
// has to come after them. The templates are made for level 3.
struct ChaserTemplatesTest : ::testing::Test {
  Engine eng;
  WorldRig rig{eng};
  content::SceneBuilder b{eng};
  GameObject& robot = eng.createObject("Robot");
  Health& health = eng.createObject("PlayerHealth").addComponent<Health>();
  GameObject& holder = eng.createObject("Templates");
  content::gameplay::Chasers chasers = content::gameplay::chaserTemplates(b, holder, 3);

  void SetUp() override {
    log::setQuiet(true);
    // Straight ahead on z from the origin where the copies appear, so a chaser's z alone tells how
    // far it has run.
    robot.transform().setPosition({0, 0, 30});
    rig.gm->playerComponent.player = &robot.transform();
    eng.frame(0);
  }
  void TearDown() override { log::setQuiet(false); }
};

TEST_F(ChaserTemplatesTest, ACopyChasesAtItsKindsSpeedTakesShotsAndPaysOnDeath) {
  for (int i = 0; i < content::gameplay::kChaserKinds; ++i) {
    SCOPED_TRACE(i);
    GameObject* tmpl = chasers.templates[i];
    ASSERT_NE(tmpl, nullptr);
    EXPECT_FALSE(tmpl->activeSelf());
    GameObject& e = eng.instantiate(*tmpl, {0, 0, 0}, Quat{}, nullptr);
    // The template is inactive, so the copy is switched on explicitly before its health and agent
    // are read.
    e.setActive(true);
    auto* h = e.getComponent<Trelmo_EnemyHealth>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->enemyData, chasers.data[i]) << "copies share their kind's record";
    EXPECT_FLOAT_EQ(h->currentHealth, chasers.data[i]->health);
    ASSERT_TRUE(h->healthBar);
    EXPECT_EQ(h->healthBar->gameObject().transform().parent(), &e.transform());
    auto* agent = e.getComponent<NavMeshAgent>();
    EXPECT_FLOAT_EQ(agent->speed, chasers.data[i]->speed);

    rig.run(1);
    // One second of running should cover about speed units; the 0.2 leaves room for the start and
    // the frame steps.
    EXPECT_NEAR(e.transform().position().z, chasers.data[i]->speed, 0.2f);

    // The attack volume is on the trigger layer and answers to the player.
    auto* attack = e.getComponentInChildren<Trelmo_EnemyAttack>();
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->enemyHealth.get(), h);
    EXPECT_EQ(attack->gameObject().layer, content::kLayerTriggers);

    // Read before the kill, because the store carries on from kind to kind and only the difference
    // is this enemy's pay.
    const int coins = ProgressStore::current().getInt(progresskeys::kCoins);
    auto& zone = eng.createObject("Zone").addComponent<Kavrex_Detection>();
    auto& body = *e.getComponent<BoxCollider>();
    // Each pass feeds the body to the zone by hand as one hit, then waits a quarter second. The
    // cap of 20 hits, 5 seconds in all, turns an enemy that won't die into a failed assertion
    // instead of an endless loop.
    for (int n = 0; n < 20 && !h->isDead; ++n) {
      zone.onTriggerEnter(body);
      rig.run(0.25f);
    }
    ASSERT_TRUE(h->isDead);
    EXPECT_EQ(ProgressStore::current().getInt(progresskeys::kCoins),
              coins + static_cast<int>(chasers.data[i]->rewardcoins));
    EXPECT_FALSE(h->healthBar->gameObject().activeSelf());
    rig.run(content::gameplay::kChaserDeathTime);
    EXPECT_FALSE(e.activeSelf());
    // Enemy and zone are removed and a frame is run, so the next kind starts without leftovers.
    eng.destroy(e);
    eng.destroy(zone.gameObject());
    eng.frame(0);
  }
}

TEST_F(ChaserTemplatesTest, RampingRetunesTheSharedRecords) {
  // The fixture built the records at level 3, so a ramp that changed nothing would leave health
  // too low and fail here.
  content::gameplay::rampChasers(chasers, 7);
  // The index is cast to a kind, so the order of chasers.data has to follow the enum's values.
  for (int i = 0; i < content::gameplay::kChaserKinds; ++i)
    EXPECT_FLOAT_EQ(chasers.data[i]->health,
                    content::gameplay::chaserData(static_cast<ChaserKind>(i), 7).health);
}

TEST_F(ChaserTemplatesTest, TheDummyFallsToThreeShots) {
  GameObject& d = content::gameplay::buildDummy(b, holder, {5, 0, 5});
  auto* demo = d.getComponent<Demo>();
  ASSERT_NE(demo, nullptr);
  // 30 points in all: the effect and the disabled collider must show at once, while Death is
  // checked only after the death time has passed.
  for (int i = 0; i < 3; ++i) demo->takeFootShot(10);
  EXPECT_TRUE(demo->effect->activeSelf());
  EXPECT_FALSE(d.getComponent<BoxCollider>()->enabled());
  rig.run(content::gameplay::kDummyDeathTime + 0.1f);
  EXPECT_TRUE(demo->Death);
}

}  // namespace
