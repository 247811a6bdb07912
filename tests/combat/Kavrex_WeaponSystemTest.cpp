/*
 * Checks the robot's weapons: the hammer that aiming toggles, and the rocket that an animation
 * launches. missile() only starts the shoot1 state and shows the shoulder rocket; events in that
 * state later call shootMissle, which takes a rocket from the pool and pushes it toward hit.point,
 * and then rocketOff. Most tests call shootMissle directly to leave out the animation's timing.
 * The push reaches the body in a physics step, so velocity is read only after stepping.
 */
#include "combat/Kavrex_WeaponSystem.h"

#include <gtest/gtest.h>

#include "combat/CombatTestSupport.h"
#include "combat/Kavrex_SimplePool.h"
#include "combat/RocketBlast.h"
#include "combat/SweptProjectile.h"
#include "kits/Damageable.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace engine;

namespace {

// Records the number of hits apart from the total damage, so one blast that counts twice shows up
// in both.
struct Crate : Behaviour, Damageable {
  float taken = 0;
  int hits = 0;
  void takeDamage(float amount) override {
    taken += amount;
    ++hits;
  }
};

// A robot with its animator, hammer, shoulder rocket and three launch points (index 2 the
// rocket's), and a rocket template of mass 0.5 without gravity.
struct WeaponSystemTest : CombatTest {
  GameObject& robot = eng.createObject("Robot");
  GameObject& hammer = eng.createObject("Hammer", &robot.transform());
  GameObject& shoulderRocket = eng.createObject("ShoulderRocket", &robot.transform());
  GameObject& rocketTemplate = hidden("Rocket");
  GameObject& blastTemplate = hidden("Blast");
  GameObject& trailTemplate = hidden("Trail");
  Animator& anim = robot.addComponent<Animator>();
  Kavrex_WeaponSystem& ws = robot.addComponent<Kavrex_WeaponSystem>();
  int marked = 0;

  void SetUp() override {
    auto c = AnimatorController::create("Robot");
    c->addBool("aiming");
    c->addTrigger("throw");
    c->addState("Move", 1, true);
    c->addState("shoot1", 1);
    // The state lasts 1 s, so the launch comes 0.4 s in and the shoulder rocket is put away at the
    // very end.
    c->addEvent("shoot1", 0.4f, "shootMissle");
    c->addEvent("shoot1", 1.f, "rocketOff");
    c->defaultState = "Move";
    anim.setController(c);
    hammer.setActive(false);
    shoulderRocket.setActive(false);
    for (int i = 0; i < 3; ++i)
      ws.spawnPosition.push_back(
          &eng.createObject("Spawn" + std::to_string(i), &robot.transform()).transform());
    // Moved off the robot's origin, so a rocket launched from another point would fail the
    // position checks.
    ws.spawnPosition[2]->setLocalPosition({0.5f, 2, 0});
    ws.m_Animator = &anim;
    ws.Hammer = &hammer;
    ws.rocket = &shoulderRocket;
    auto& body = rocketTemplate.addComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setMass(0.5f);
    rocketTemplate.addComponent<SphereCollider>().setRadius(0.2f);
    auto& swept = rocketTemplate.addComponent<SweptProjectile>();
    swept.impactParticle = &blastTemplate;
    swept.projectileParticle = &trailTemplate;
    blastTemplate.addComponent<RocketBlast>().radius = 3;
    // The launch picks its template from this list by currentMissle, so index 0 is the only valid
    // one here.
    ws.projectiles.push_back(&rocketTemplate);
    ws.rocketMarked.addListener([this] { ++marked; });
  }
  Vec3 velocity(GameObject& r) const { return r.getComponent<Rigidbody>()->velocity(); }
};

TEST_F(WeaponSystemTest, AimTogglesTheHammerAndThrowsOnlyWhenDrawing) {
  EXPECT_EQ(Kavrex_WeaponSystem::instance, &ws);
  struct Step {
    bool aiming, shown, thrown;
  };
  const Step steps[] = {{true, true, true}, {false, false, false}, {true, true, true}};
  for (const Step& s : steps) {
    // No frame runs between the calls to use the trigger up, so one left from the previous step
    // would make the lowering step look like a throw.
    anim.resetTrigger("throw");
    ws.Aim();
    EXPECT_EQ(anim.getBool("aiming"), s.aiming);
    EXPECT_EQ(hammer.activeSelf(), s.shown);
    EXPECT_EQ(anim.getTrigger("throw"), s.thrown);
  }
}

TEST_F(WeaponSystemTest, TheLaunchAnimationLaunchesOneRocketAndPutsTheShoulderOneAway) {
  ws.hit.point = {0.5f, 2, 30};
  ws.missile();
  EXPECT_EQ(anim.currentState(), "shoot1");
  EXPECT_EQ(marked, 1);
  EXPECT_TRUE(shoulderRocket.activeSelf());
  // At 0.3 s the launch event at 0.4 s is still ahead; the next two runs end at 0.5 s and 1.1 s,
  // after the launch and after the end of the state.
  run(0.3f);
  EXPECT_EQ(ws.lastRocket(), nullptr);
  run(0.2f);  // past the launch frame
  GameObject* r = ws.lastRocket();
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->activeSelf());
  EXPECT_TRUE(shoulderRocket.activeSelf());
  run(0.6f);  // past the end
  EXPECT_FALSE(shoulderRocket.activeSelf());
}

TEST_F(WeaponSystemTest, ARocketIsPushedOnceTowardTheAimPoint) {
  struct Case {
    const char* name;
    Vec3 aim;
    Vec3 direction;
  };
  // Directions run from the launch point at (0.5, 2, 0): the second aim point is (30, 30, 0) away
  // from it, which normalizes to equal parts of X and Y.
  const Case cases[] = {
      {"ahead", {0.5f, 2, 40}, {0, 0, 1}},
      {"to the side and up", {30.5f, 32, 0}, Vec3{1, 1, 0}.normalized()},
      // Coincident with the launch point: no direction; pushed along its own forward axis.
      {"at the launch point", {0.5f, 2, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    ws.hit.point = c.aim;
    ws.shootMissle();
    GameObject* r = ws.lastRocket();
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_TRUE(approx(r->transform().position(), {0.5f, 2, 0}, 1e-4f)) << c.name;
    EXPECT_TRUE(approx(r->transform().forward(), c.direction, 1e-4f)) << c.name;
    steps(1);
    // 500 x 0.02 s / 0.5 kg, in one step.
    const Vec3 v = velocity(*r);
    EXPECT_TRUE(approx(v, c.direction * 20, 1e-3f)) << c.name << " " << v.x << " " << v.z;
    // With gravity off, an unchanged velocity over three more steps shows that the push lasted a
    // single step.
    steps(3);
    EXPECT_TRUE(approx(velocity(*r), v, 1e-3f)) << c.name << ": pushed again";
    // Puts the rocket back so that the next case starts with it out of play.
    Kavrex_SimplePool::Despawn(*r);
  }
}

TEST_F(WeaponSystemTest, AReusedRocketStartsFromRest) {
  // A rocket out when the robot's rocket flag is set keeps its velocity as it goes back to the
  // pool; the next launch must not add to it.
  shooter.rocket = true;
  ws.hit.point = {0.5f, 2, 40};
  ws.shootMissle();
  GameObject* first = ws.lastRocket();
  steps(1);
  Kavrex_SimplePool::Despawn(*first);
  ws.shootMissle();
  ASSERT_EQ(ws.lastRocket(), first);
  steps(1);
  // A kept velocity of 20 plus the new push of 20 would read 40.
  EXPECT_TRUE(approx(velocity(*first), {0, 0, 20}, 1e-3f));
}

TEST_F(WeaponSystemTest, ARocketBlastHurtsWhatIsNearItOnce) {
  GameObject& wall = eng.createObject("Wall");
  wall.transform().setPosition({0.5f, 2, 12});
  wall.addComponent<BoxCollider>().setSize({6, 6, 1});
  Crate& crate = wall.addComponent<Crate>();
  wall.addComponent<SphereCollider>().setRadius(1);  // a second collider: still one hit
  GameObject& far = eng.createObject("FarCrate");
  // Nearly 30 units to the side of the impact, far outside the blast radius of 3.
  far.transform().setPosition({30, 0, 12});
  far.addComponent<BoxCollider>();
  Crate& farCrate = far.addComponent<Crate>();
  ws.hit.point = {0.5f, 2, 12};
  ws.shootMissle();
  // At 20 units a second a step covers 0.4, so the wall's face at z = 11.5 is reached in about 30
  // steps; the limit only stops a rocket that misses from looping forever.
  for (int i = 0; i < 100 && ws.lastRocket()->activeSelf(); ++i) steps(1);
  EXPECT_FALSE(ws.lastRocket()->activeSelf());
  EXPECT_EQ(crate.hits, 1);
  // One blast does 60; counting both of the wall's colliders would give 120.
  EXPECT_FLOAT_EQ(crate.taken, 60);
  EXPECT_EQ(farCrate.hits, 0);
}

TEST_F(WeaponSystemTest, NoLaunchPointOrTemplateIsSaidAndLaunchesNothing) {
  LogCapture log;
  // The list holds one template, so index 3 is past its end while the launch points are still
  // complete.
  ws.currentMissle = 3;
  ws.shootMissle();
  EXPECT_TRUE(log.contains(LogLevel::Error, "no rocket template"));
  ws.currentMissle = 0;
  // Drops index 2, the rocket's launch point, with the template index valid again, so each error
  // has a single cause.
  ws.spawnPosition.resize(2);
  ws.shootMissle();
  EXPECT_TRUE(log.contains(LogLevel::Error, "no rocket launch point"));
  EXPECT_EQ(ws.lastRocket(), nullptr);
}

}  // namespace
