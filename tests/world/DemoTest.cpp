/*
 * Hits a Demo with damage and follows its fall. The hit that takes health to zero or below sets
 * "die", shows the effect and turns the collider off at once; the object is hidden and Death set
 * only after deathTime.
 */
#include "world/Demo.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/physics/BoxCollider.h"
#include "world/WorldRig.h"

using namespace engine;

namespace {

struct DemoTest : ::testing::Test {
  Engine eng;
  WorldRig rig{eng};
  GameObject& body = eng.createObject("Dummy");
  BoxCollider& box = body.addComponent<BoxCollider>();
  Animator& anim = body.addComponent<Animator>();
  GameObject& effect = eng.createObject("Effect");
  Demo& dummy = body.addComponent<Demo>();

  void SetUp() override {
    auto c = AnimatorController::create("Dummy");
    c->addTrigger("hit");
    c->addBool("die");
    c->addState("Stand", 1, true);
    anim.setController(c);
    effect.setActive(false);
    dummy.effect = &effect;
    dummy.anim = &anim;
    dummy.health = 30;
    dummy.deathTime = 1;
  }
};

TEST_F(DemoTest, ThirtyHealthFallsToTheThirdShot) {
  struct Step {
    int health;
    bool down;
  };
  // From 30 the hits leave 20, 10 and 0, and exactly zero counts as down.
  for (Step s : {Step{20, false}, Step{10, false}, Step{0, true}}) {
    dummy.DecHealth(10);
    EXPECT_EQ(dummy.health, s.health);
    EXPECT_TRUE(anim.getTrigger("hit"));
    // No frame runs between the hits, so the trigger is cleared by hand to let each step prove its
    // own.
    anim.resetTrigger("hit");
    EXPECT_EQ(anim.getBool("die"), s.down);
    EXPECT_EQ(effect.activeSelf(), s.down);
    EXPECT_EQ(box.enabled(), !s.down);
  }
  // 0.9 is still short of the one-second deathTime; the further 0.2 passes it.
  rig.run(0.9f);
  EXPECT_TRUE(body.activeSelf());
  EXPECT_FALSE(dummy.Death);
  rig.run(0.2f);
  EXPECT_FALSE(body.activeSelf());
  EXPECT_TRUE(dummy.Death);
}

TEST_F(DemoTest, ASpentDummyIgnoresDamageAndDiesOnce) {
  dummy.DecHealth(100);  // a contact
  EXPECT_EQ(dummy.health, -70);
  // Undoing the marks of the first death by hand makes a second one visible.
  anim.resetTrigger("hit");
  effect.setActive(false);
  box.setEnabled(true);
  dummy.DecHealth(10);
  dummy.DecHealth(100);
  EXPECT_EQ(dummy.health, -70);
  EXPECT_FALSE(anim.getTrigger("hit"));
  EXPECT_FALSE(effect.activeSelf()) << "a second death";
  EXPECT_TRUE(box.enabled());
  rig.run(1.1f);
  EXPECT_TRUE(dummy.Death);
}

TEST_F(DemoTest, WorksWithoutAnimatorOrEffectAndHugeHitsDoNotWrap) {
  dummy.anim = nullptr;
  dummy.effect = nullptr;
  // 5e9 is beyond the int range, so a careless conversion could turn the damage into a heal.
  dummy.takeFootShot(5e9f);
  EXPECT_LT(dummy.health, 0);
  EXPECT_FALSE(box.enabled());
  Demo& other = eng.createObject("Other").addComponent<Demo>();
  other.health = 5;
  // 5 + 2147483647 does not fit an int; the result must stay positive.
  other.DecHealth(-2147483647);  // a heal that would overflow
  EXPECT_GT(other.health, 0);
}

}  // namespace
