/*
 * Checks that damage takes a soldier's health down to one single death, that hit boxes pass their
 * damage on to the health they are linked to, and that a killed soldier topples and stops blocking
 * shots. Damage comes in through takeDamage or through a hit box, instantDeath skips the
 * arithmetic, and listeners on onDeath count what is reported. Health changes show up within the
 * call, so those tests mostly run no frames. The fall takes time, so the corpse tests step the
 * engine and look at where the soldier's up axis points.
 */
#include "kits/SoldierHealth.h"

#include <gtest/gtest.h>

#include <vector>

#include "kits/HitBox.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"

using namespace engine;

namespace {

// The listener is on this one soldier only. A test that makes further soldiers has to add its own
// listener and counter, because deaths stays at 0 for them.
struct SoldierHealthTest : ::testing::Test {
  Engine eng;
  GameObject& soldier = eng.createObject("Soldier");
  SoldierHealth& health = soldier.addComponent<SoldierHealth>();
  int deaths = 0;

  void SetUp() override {
    health.onDeath.addListener([this](SoldierHealth& h) {
      EXPECT_EQ(&h, &health);
      ++deaths;
    });
  }
};

TEST_F(SoldierHealthTest, DiesOnceWhenDamageTakesHealthToZero) {
  // A soldier starts at 100. Hits of 40 and 59.5 leave 0.5 and it lives; 70 and 70 leave -40, as
  // the killing hit is not clamped at zero. In the last case the first 100 kills, and the two hits
  // of 25 must leave health at 0 instead of -50.
  struct Case {
    const char* name;
    std::vector<float> hits;
    bool dead;
    float health;
  } cases[] = {
      {"short of zero", {40, 59.5f}, false, 0.5f},
      {"exactly zero", {60, 40}, true, 0},
      {"past zero", {70, 70}, true, -40},
      {"hits after death are ignored", {100, 25, 25}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& s = eng.createObject("s");
    auto& h = s.addComponent<SoldierHealth>();
    int died = 0;
    h.onDeath.addListener([&](SoldierHealth&) { ++died; });
    for (float d : c.hits) h.takeDamage(d, 5, {0, 0, 1});
    EXPECT_EQ(h.isDead(), c.dead);
    EXPECT_EQ(died, c.dead ? 1 : 0);
    EXPECT_FLOAT_EQ(h.health, c.health);
  }
}

TEST_F(SoldierHealthTest, InstantDeathZeroesHealthAndDiesOnlyOnce) {
  health.instantDeath();
  EXPECT_TRUE(health.isDead());
  EXPECT_FLOAT_EQ(health.health, 0);
  health.instantDeath();
  health.takeDamage(10, 0, {});
  EXPECT_EQ(deaths, 1);

  // Killed by damage first: a later instant death reports nothing more.
  GameObject& other = eng.createObject("other");
  auto& h = other.addComponent<SoldierHealth>();
  int died = 0;
  h.onDeath.addListener([&](SoldierHealth&) { ++died; });
  h.takeDamage(150, 0, {});
  // The hit of 150 left health at -50. This call still sets it to 0, even though the death has
  // already been reported and the listener must not run again.
  h.instantDeath();
  EXPECT_EQ(died, 1);
  EXPECT_FLOAT_EQ(h.health, 0);
}

TEST_F(SoldierHealthTest, CopiesStartAtFullHealthWithoutTheTemplatesListeners) {
  // Three values are kept apart here: the template has 70 left after its hit, the default is 100,
  // and the copy must start at the 80 set as maxHealth.
  health.maxHealth = 80;
  health.takeDamage(30, 0, {});
  GameObject& copy = eng.instantiate(soldier, {}, Quat{});
  auto* h = copy.getComponent<SoldierHealth>();
  ASSERT_NE(h, nullptr);
  EXPECT_FLOAT_EQ(h->health, 80);
  h->instantDeath();
  EXPECT_EQ(deaths, 0);
  EXPECT_FALSE(health.isDead());
}

TEST_F(SoldierHealthTest, DeathPlaysTheDeathStateWhenThereIsAnAnimator) {
  auto controller = std::make_shared<AnimatorController>();
  controller->addState("Idle", 1, true);
  controller->addState("Death", 1);
  auto& anim = soldier.addComponent<Animator>();
  anim.setController(controller);
  health.animator = &anim;
  eng.frame(1.f / 60);
  health.takeDamage(500, 0, {});
  // No frame runs between the hit and this check, and the controller was given no transitions, so
  // takeDamage itself has to put the animator into the state.
  EXPECT_TRUE(anim.isInState("Death"));
}

// The head is a child of the soldier, but box.health starts out empty. Parentage alone makes no
// link, so each test that wants damage to arrive sets it.
struct HitBoxTest : ::testing::Test {
  Engine eng;
  GameObject& soldier = eng.createObject("Soldier");
  SoldierHealth& health = soldier.addComponent<SoldierHealth>();
  GameObject& head = eng.createObject("Head", &soldier.transform());
  HitBox& box = head.addComponent<HitBox>();
};

TEST_F(HitBoxTest, PassesDamageForceAndDirectionToItsSoldier) {
  EXPECT_EQ(head.tag, "HitBox");
  box.health = &health;
  box.damageMultiplier = 2;
  box.damage(15, 7, {1, 0, 0});
  // 100 - 15 * 2 = 70. The multiplier scales the damage alone; the force of 7 arrives unchanged.
  EXPECT_FLOAT_EQ(health.health, 70);
  EXPECT_FLOAT_EQ(health.lastHitForce, 7);
  EXPECT_EQ(health.lastHitDirection, Vec3(1, 0, 0));
}

TEST_F(HitBoxTest, WithoutALinkNothingIsHurt) {
  box.damage(1000, 7, {1, 0, 0});
  EXPECT_FLOAT_EQ(health.health, 100);
  EXPECT_FALSE(health.isDead());

  // A link to a health that is gone reads empty.
  box.health = &health;
  // Only the health component is destroyed, while the soldier and its head live on. The link must
  // then read as empty, and damage through it must do nothing.
  eng.destroy(health);
  eng.frame(1.f / 60);
  EXPECT_FALSE(box.health);
  box.damage(1000, 7, {1, 0, 0});
}

}  // namespace

// A dead soldier must not soak up the shots meant for the one who spawns behind it.
TEST(SoldierCorpseTest, FallsAndNoLongerStopsShots) {
  Engine eng;
  GameObject& soldier = eng.createObject("Soldier");
  auto& health = soldier.addComponent<SoldierHealth>();
  GameObject& body = eng.createObject("Body", &soldier.transform());
  body.transform().setLocalPosition({0, 0.9f, 0});
  body.addComponent<BoxCollider>().setSize({0.6f, 1.8f, 0.4f});
  body.addComponent<HitBox>().health = &health;
  eng.frame(1.f / 60);
  // The body's box is 1.8 high and centred at 0.9, so it spans 0 to 1.8 and a level ray at 1.2
  // meets it.
  const Vec3 gun{0, 1.2f, -10};
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast(gun, Vec3::forward(), hit, 50));
  EXPECT_EQ(&hit.collider->gameObject(), &body);

  body.getComponent<HitBox>()->damage(500, 1, Vec3::forward());
  eng.frame(1.f / 60);
  EXPECT_TRUE(health.isDead());
  EXPECT_FALSE(Physics::raycast(gun, Vec3::forward(), hit, 50)) << "the corpse stops no shot";
  EXPECT_GT(soldier.transform().up().y, 0.5f) << "still on its way down";
  EXPECT_FALSE(health.isDown());
  // Thirty frames are another half second, enough for the default fall time to run out.
  for (int i = 0; i < 30; ++i) eng.frame(1.f / 60);
  EXPECT_TRUE(health.isDown());
  EXPECT_NEAR(soldier.transform().up().y, 0, 1e-4f) << "the body lies on the ground";
  EXPECT_NEAR(soldier.transform().up().z, 1, 1e-4f) << "pushed over by the shot";
}

// It topples about its feet over the fall time, away from the killing shot, backwards when
// nothing pushed it; with no fall time it drops at once. Its agent stops where it fell.
TEST(SoldierCorpseTest, FallsAwayFromTheShotOverItsFallTime) {
  // lyingUp is where the up axis ends. Only the flat part of a push counts, so {0, 0.8, 0.6} tips
  // the soldier along +Z. Without a push it goes against its heading: facing +X, it ends along -X.
  struct Case {
    const char* name;
    float heading;
    Vec3 push;
    bool instant;
    float fallSeconds;
    Vec3 lyingUp;
  } cases[] = {
      {"shot from the front", 0, {0, 0, -1}, false, 0.5f, {0, 0, -1}},
      {"shot from the left", 0, {1, 0, 0}, false, 0.5f, {1, 0, 0}},
      {"a push with a rise in it", 90, {0, 0.8f, 0.6f}, false, 0.5f, {0, 0, 1}},
      {"killed outright, facing east", 90, {}, true, 0.5f, {-1, 0, 0}},
      {"no fall time", 0, {0, 0, 1}, false, 0, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine eng;
    GameObject& soldier = eng.createObject("Soldier");
    soldier.transform().setPosition({4, 0, 2});
    soldier.transform().setEulerAngles({0, c.heading, 0});
    auto& health = soldier.addComponent<SoldierHealth>();
    health.fallSeconds = c.fallSeconds;
    auto& agent = soldier.addComponent<NavMeshAgent>();
    eng.frame(1.f / 60);
    // Gives the agent somewhere to go, so an agent left running would carry the body away from {4,
    // 0, 2}.
    agent.setDestination({20, 0, 2});
    if (c.instant)
      health.instantDeath();
    else
      health.takeDamage(200, 3, c.push);
    EXPECT_FALSE(agent.enabled());
    if (c.fallSeconds > 0) {
      // 15 frames are 0.25 s of the 0.5 s fall; the 20 after them bring it to about 0.58 s, past
      // the end. With no fall time no frame is run, so the soldier must be down when the killing
      // call returns.
      for (int i = 0; i < 15; ++i) eng.frame(1.f / 60);  // halfway
      const float up = soldier.transform().up().y;
      EXPECT_GT(up, 0.05f);
      EXPECT_LT(up, 0.99f);
      for (int i = 0; i < 20; ++i) eng.frame(1.f / 60);
    }
    EXPECT_TRUE(health.isDown());
    EXPECT_TRUE(approx(soldier.transform().up(), c.lyingUp, 1e-3f));
    EXPECT_TRUE(approx(soldier.transform().position(), {4, 0, 2})) << "falls where it stood";
  }
}
