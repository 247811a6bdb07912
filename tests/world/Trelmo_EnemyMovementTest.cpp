/*
 * Checks how an enemy chases, turns and attacks, and how its health bar faces and sits on screen.
 * Most tests place the robot, run some frames and read the agent's destination, the root's heading
 * or the attack timer. ChaseTest supplies the scene with a living player; AttackTest adds one
 * ready enemy and two colliders, and calls the trigger callbacks by hand. Enemies start at the
 * origin, so a player on -Z means a heading of 180 and one on +X a heading of 90. Cases within a
 * test share the scene, so loops that build an enemy destroy it and run a zero-length frame before
 * the next case.
 */
#include "world/Trelmo_EnemyMovement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/InterfacePainter.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "world/ChaserRig.h"
#include "world/Health.h"
#include "world/Trelmo_Enemy.h"
#include "world/Trelmo_HeathBar.h"
#include "world/WorldRig.h"

using namespace engine;

namespace {

// A player standing 10 m east of the enemy, with its health in the scene.
struct ChaseTest : ::testing::Test {
  Engine eng;
  WorldRig rig{eng};
  // The engine owns the objects behind these references. Members are initialised in declaration
  // order, so eng has to stay above them.
  GameObject& robot = eng.createObject("Robot");
  GameObject& healthObj = eng.createObject("PlayerHealth");
  Health& playerHealth = healthObj.addComponent<Health>();

  void SetUp() override {
    log::setQuiet(true);
    robot.transform().setPosition({10, 0, 0});
    // The chase finds the player through this pointer, so it has to be set before an enemy's
    // frames run.
    rig.gm->playerComponent.player = &robot.transform();
    eng.frame(0);  // the health starts full
  }
  void TearDown() override { log::setQuiet(false); }

  static float heading(const GameObject& g) { return g.transform().eulerAngles().y; }
};

TEST_F(ChaseTest, TheAgentRunsAtTheRecordsSpeedTowardThePlayer) {
  auto data = enemyData();
  data->speed = 4;
  Chaser c = makeChaser(eng, data);
  EXPECT_FLOAT_EQ(c.agent->speed, 4);
  // At speed 4 one second covers 4 m of the 10 m gap, so the enemy is still running when its
  // position is read.
  rig.run(1);
  const Vec3 at = c.root->transform().position();
  EXPECT_NEAR(at.x, 4, 0.1f);
  EXPECT_NEAR(at.z, 0, 1e-3f);
  robot.transform().setPosition({0, 0, -10});
  rig.run(0.1f);
  EXPECT_TRUE(approx(c.agent->destination(), {0, 0, -10}));
}

// In a vehicle the robot body is hidden where it got in; the chase goes after the vehicle,
// whose follow marker the camera rides.
TEST_F(ChaseTest, ItChasesTheBodyThePlayerIsIn) {
  Chaser c = makeChaser(eng, enemyData());
  GameObject& car = eng.createObject("Car");
  car.transform().setPosition({0, 0, -12});
  GameObject& marker = eng.createObject("Target");
  rig.gm->target = &marker;
  rig.run(0.1f);
  EXPECT_TRUE(approx(c.agent->destination(), {10, 0, 0})) << "a marker on nothing: the robot";
  // Passing false keeps the marker's local position, zero here, so it jumps onto the car and the
  // destination becomes the car's place.
  marker.transform().setParent(&car.transform(), false);
  rig.run(0.1f);
  EXPECT_TRUE(approx(c.agent->destination(), {0, 0, -12}));
}

TEST_F(ChaseTest, CloseByItTurnsToThePlayerUnlessItIsInTheAir) {
  struct Case {
    const char* name;
    Vec3 player;
    bool inAir;
    bool turns;
  };
  // The close player is half a metre behind the enemy. Only that case on the ground should turn
  // it; the other two keep the starting heading of 0.
  for (Case k : {Case{"far", {0, 0, -30}, false, false}, Case{"close", {0, 0, -0.5f}, false, true},
                 Case{"close but airborne", {0, 0, -0.5f}, true, false}}) {
    SCOPED_TRACE(k.name);
    robot.transform().setPosition(k.player);
    Chaser c = makeChaser(eng, enemyData());
    c.agent->updateRotation = false;  // only the chase turns it here
    c.move->inAir = k.inAir;
    // One frame is enough, because the turn is made at once and not eased.
    eng.frame(1.f / 60);
    // Facing the player behind it means a heading of 180.
    EXPECT_EQ(std::fabs(heading(*c.root) - 180) < 1, k.turns) << heading(*c.root);
    eng.destroy(*c.root);
    eng.frame(0);
  }
}

TEST_F(ChaseTest, NotWalkingItNeitherChasesNorTurnsEvenWhenStill) {
  Chaser c = makeChaser(eng, enemyData());
  // isStill is set as well, to show that isWalking being off wins over it.
  c.move->isWalking = false;
  c.move->isStill = true;
  c.root->transform().setEulerAngles({0, 30, 0});
  rig.run(1);
  EXPECT_TRUE(approx(c.root->transform().position(), {0, 0, 0}));
  EXPECT_NEAR(heading(*c.root), 30, 1e-3f);
  EXPECT_FALSE(c.agent->hasPath());

  // With the agent disabled and the player 20 m away, closeness cannot explain the turn; isStill
  // alone does.
  c.move->isWalking = true;  // still: faces the player wherever the agent is
  c.agent->setEnabled(false);
  robot.transform().setPosition({0, 0, -20});
  eng.frame(1.f / 60);
  EXPECT_NEAR(heading(*c.root), 180, 1e-2f);
}

TEST_F(ChaseTest, ChasersIdleOnceThePlayerIsDead) {
  struct Case {
    const char* name;
    float health;
    bool destroyHealth;  // died in a form that removes the health's object
  };
  for (Case k : {Case{"at zero", 0, false}, Case{"below zero", -15, false},
                 Case{"health object gone", 0, true}}) {
    SCOPED_TRACE(k.name);
    // A separate Health for each case, so that one can be destroyed while the fixture's own
    // playerHealth reference stays valid. The enemies go by this newer one, although the fixture's
    // is still full.
    GameObject& hObj = eng.createObject("Health");
    Health& h = hObj.addComponent<Health>();
    eng.frame(0);
    Chaser c = makeChaser(eng, enemyData());
    robot.transform().setPosition({10, 0, 0});
    eng.frame(1.f / 60);
    // Proves the enemy was chasing first; otherwise an unchanged destination later would show
    // nothing.
    ASSERT_TRUE(approx(c.agent->destination(), {10, 0, 0}));

    h.currentHealth = k.health;
    if (k.destroyHealth) {
      eng.destroy(hObj);
      eng.frame(0);
      // The fixture's Health still exists, yet the instance is empty: it does not fall back to an
      // older object.
      ASSERT_FALSE(Health::instance);
    }
    robot.transform().setPosition({-10, 0, 5});
    rig.run(0.5f);
    EXPECT_TRUE(approx(c.agent->destination(), {10, 0, 0})) << "destination moved on";
    eng.destroy(*c.root);
    // In the last case hObj is already gone and its reference must not be used again.
    if (!k.destroyHealth) eng.destroy(hObj);
    eng.frame(0);
  }
}

TEST_F(ChaseTest, ADeadChaserStopsChasing) {
  Chaser c = makeChaser(eng, enemyData(10));
  // Health 10 needs two hits: the first empties it, the second kills. Both are given together and
  // land by 0.25 s, after dest is read at 0.1 s while the enemy still lives.
  c.health->TakeDamage(10);
  c.health->TakeDamage(10);
  rig.run(0.1f);
  const Vec3 dest = c.agent->destination();
  rig.run(0.15f);
  ASSERT_TRUE(c.health->isDead);
  const Vec3 at = c.root->transform().position();
  robot.transform().setPosition({0, 0, 10});
  rig.run(0.5f);
  EXPECT_TRUE(approx(c.agent->destination(), dest));
  EXPECT_TRUE(approx(c.root->transform().position(), at));
}

// A still enemy faces the player whether it chases or not: after the player's death, and after
// its own.
TEST_F(ChaseTest, AStillEnemyFacesThePlayerEvenWhenItDoesNotChase) {
  struct Case {
    const char* name;
    bool playerDead;
    bool enemyDead;
  } cases[] = {{"chasing", false, false}, {"the player dead", true, false},
               {"the enemy dead", false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Chaser c = makeChaser(eng, enemyData());
    c.move->isStill = true;
    // Without the agent nothing else moves or turns the enemy, so the heading comes from the
    // facing code alone.
    c.agent->setEnabled(false);
    // Set in both directions, because the fixture's health outlives the case that zeroed it.
    playerHealth.currentHealth = k.playerDead ? 0 : 100;
    // Setting the flag directly skips the death sequence, so the body stays in the scene to be
    // measured.
    c.health->isDead = k.enemyDead;
    robot.transform().setPosition({0, 0, -20});
    eng.frame(1.f / 60);
    EXPECT_NEAR(heading(*c.root), 180, 1e-2f);
    // A second position shows that the enemy keeps following the player and did not just turn
    // once.
    robot.transform().setPosition({20, 0, 0});
    eng.frame(1.f / 60);
    EXPECT_NEAR(heading(*c.root), 90, 1e-2f);
    eng.destroy(*c.root);
    eng.frame(0);
  }
}

// Every frame, step and clock: frames of exactly one physics step each.
struct AttackTest : ChaseTest {
  // With the frame as long as a physics step, per-frame and per-step updates happen equally often,
  // which makes timer sums exact.
  static constexpr float kFrame = Time::kFixedDeltaTime;
  // Built with the fixture, before SetUp places the robot and hands it to the player component; no
  // frame runs in between.
  Chaser c = makeChaser(eng, enemyData());
  Collider& playerBody = robot.addComponent<SphereCollider>();
  GameObject& bystander = eng.createObject("Bystander");
  Collider& otherBody = bystander.addComponent<SphereCollider>();

  void SetUp() override {
    ChaseTest::SetUp();
    // The robot carries the tag and the bystander does not; their colliders are of the same type.
    robot.tag = "Player";
    // Keeps the enemy from chasing, so it stays where it is during the attack tests.
    c.move->isWalking = false;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng.frame(kFrame);
  }
};

TEST_F(AttackTest, OnlyThePlayerStartsAndStopsTheAttack) {
  // A non-zero start makes a reset visible: the bystander must leave the 3 alone, while the player
  // entering or leaving sets it to 0.
  c.attack->timer = 3;
  c.attack->onTriggerEnter(otherBody);
  EXPECT_FALSE(c.attack->playerInRange);
  EXPECT_FALSE(c.anim->getBool("Attack"));
  EXPECT_FLOAT_EQ(c.attack->timer, 3);

  c.attack->onTriggerEnter(playerBody);
  EXPECT_TRUE(c.attack->playerInRange);
  EXPECT_TRUE(c.anim->getBool("Attack"));
  EXPECT_FLOAT_EQ(c.attack->timer, 0);

  c.attack->timer = 3;
  c.attack->onTriggerExit(otherBody);
  EXPECT_TRUE(c.attack->playerInRange);
  c.attack->onTriggerExit(playerBody);
  EXPECT_FALSE(c.attack->playerInRange);
  EXPECT_FALSE(c.anim->getBool("Attack"));
  EXPECT_FLOAT_EQ(c.attack->timer, 0);
}

TEST_F(AttackTest, TheTimerRunsOnBothClocksOnlyWhileThePlayerIsInRangeAndNotShooting) {
  struct Case {
    const char* name;
    bool inRange;
    bool shooting;
    float perFrame;
  };
  c.health->enemyData->attackTime = 100;  // no cycle ends here
  // In range the timer gains a frame's time twice, once on each clock, so 10 frames add 20 *
  // kFrame. Out of range or while shooting one clock drops out and they add 10 * kFrame.
  for (Case k :
       {Case{"in range", true, false, 2 * kFrame}, Case{"out of range", false, false, kFrame},
        Case{"shooting", true, true, kFrame}}) {
    SCOPED_TRACE(k.name);
    c.attack->playerInRange = k.inRange;
    c.attack->isShoot = k.shooting;
    c.attack->timer = 0;
    frames(10);
    EXPECT_NEAR(c.attack->timer, 10 * k.perFrame, 1e-4f);
  }
}

TEST_F(AttackTest, ACycleEndsAtTheAttackTimeWhileTheEnemyLives) {
  struct Case {
    const char* name;
    float health;
    bool cycles;
  };
  c.health->enemyData->attackTime = 0.5f;
  // Spent means health 0 without isDead set: the timer then runs on past the attack time and does
  // not start over.
  for (Case k : {Case{"alive", 100, true}, Case{"spent", 0, false}}) {
    SCOPED_TRACE(k.name);
    c.health->currentHealth = k.health;
    c.attack->onTriggerEnter(playerBody);
    int resets = 0;
    float last = 0;
    for (int i = 0; i < 100; ++i) {
      frames(1);
      // A timer lower than in the previous frame can only mean that a cycle ended.
      if (c.attack->timer < last) ++resets;
      last = c.attack->timer;
      if (k.cycles) {
        // The timer may pass the attack time by at most one frame's two additions before it is
        // reset.
        EXPECT_LE(c.attack->timer, 0.5f + 2 * kFrame + 1e-4f);
      }
    }
    EXPECT_EQ(resets > 0, k.cycles) << resets;
    // Clears the range flag and the timer, so the next case starts from the same state.
    c.attack->onTriggerExit(playerBody);
  }
}

TEST_F(AttackTest, StandingInTheAttackVolumeDoesNotHurtThePlayer) {
  c.attack->onTriggerEnter(playerBody);
  frames(300);
  EXPECT_FLOAT_EQ(playerHealth.currentHealth, 100);
  EXPECT_TRUE(c.anim->getBool("Attack"));
}

TEST_F(AttackTest, HooksCalledByNameDriveTheAnimatorAndTheStrikeEffect) {
  GameObject& strike = eng.createObject("Strike");
  auto& ps = strike.addComponent<ParticleSystem>();
  // Off, so that the effect playing later can only come from the hook.
  ps.playOnAwake = false;
  ps.loop = false;
  ps.duration = 0.3f;
  EXPECT_TRUE(c.attack->callMethod("EnableCustomBullet"));  // no effect yet: nothing happens
  c.attack->projectile = &strike;
  EXPECT_TRUE(c.attack->callMethod("Attack"));
  EXPECT_TRUE(c.anim->getBool("Attack"));
  EXPECT_TRUE(c.attack->callMethod("EnableCustomBullet"));
  EXPECT_TRUE(ps.isPlaying());
  // callMethod reports whether the name is known, not whether anything happened: the earlier call
  // without an effect returned true, an unknown name returns false.
  EXPECT_FALSE(c.attack->callMethod("Fire"));
}

TEST_F(ChaseTest, DieRemovesItsObject) {
  GameObject& body = eng.createObject("Body");
  auto& e = eng.createObject("Hook").addComponent<Trelmo_Enemy>();
  EXPECT_TRUE(e.callMethod("Die"));  // nothing set: nothing to remove
  e.me = &body;
  // The handle turns false once the object is destroyed, so it can be tested where a plain
  // reference could not. The destruction is complete after the next frame.
  Ref<GameObject> ref{body};
  EXPECT_TRUE(e.callMethod("Die"));
  eng.frame(0);
  EXPECT_FALSE(ref);
}

TEST_F(ChaseTest, BarsFaceOneWayAndSitOverTheirEnemyOnScreen) {
  GameObject& camObj = eng.createObject("Camera");
  camObj.tag = "MainCamera";
  camObj.transform().setPosition({0, 1, -10});
  camObj.addComponent<Camera>();
  Chaser c = makeChaser(eng, enemyData(), {.at = {0, 0, 0}});
  // Stops the chase from moving or turning the enemy, which has to stay centred with the heading
  // set below.
  c.move->isWalking = false;
  GameObject& barObj = c.bar->gameObject();
  // Puts the bar at (0, 1, 0), straight ahead of the camera at (0, 1, -10), so it should land in
  // the middle of the canvas.
  barObj.transform().setLocalPosition({0, 1, 0});
  barObj.addComponent<Trelmo_HeathBar>();
  c.bar->rect = {0, 0, 60, 8};

  for (float enemyHeading : {0.f, 90.f, 233.f}) {
    c.root->transform().setEulerAngles({0, enemyHeading, 0});
    eng.frame(1.f / 60);
    const Quat want = Quat::euler(50, 180, 0);
    // Comparing a rotated vector avoids comparing quaternions, where q and -q are the same
    // rotation. Its three different components make a wrong turn about any axis show.
    const Vec3 probe = barObj.transform().rotation() * Vec3{0.3f, 0.5f, 1};
    EXPECT_TRUE(approx(probe, want * Vec3{0.3f, 0.5f, 1})) << enemyHeading;
    EXPECT_NEAR(c.bar->rect.center().x, kCanvasWidth / 2, 0.5f);
    EXPECT_NEAR(c.bar->rect.center().y, kCanvasHeight / 2, 0.5f);
    EXPECT_FLOAT_EQ(c.bar->rect.w, 60);
  }
  camObj.transform().setEulerAngles({0, 180, 0});  // the enemy is now behind the camera
  eng.frame(1.f / 60);
  // Behind the camera the bar is moved wholly off the left edge instead of being drawn mirrored on
  // screen.
  EXPECT_LT(c.bar->rect.x + c.bar->rect.w, 0);
}

// A bar whose enemy has not turned is left as it is; anything that did turn it since, or moved
// it under another enemy, is put right on the next frame.
TEST_F(ChaseTest, ABarTurnedByAnythingFacesItsWayAgainNextFrame) {
  struct Case {
    const char* name;
    // Runs between two frames: the first lets the bar take its facing, the second has to restore
    // it after the change.
    void (*meddle)(GameObject& bar, GameObject& enemy, GameObject& other);
  } cases[] = {
      {"left alone", [](GameObject&, GameObject&, GameObject&) {}},
      {"the bar turned", [](GameObject& bar, GameObject&, GameObject&) {
         bar.transform().setLocalRotation(Quat::euler(0, 40, 10));
       }},
      {"the enemy turned", [](GameObject&, GameObject& enemy, GameObject&) {
         enemy.transform().setEulerAngles({0, 75, 0});
       }},
      {"under another enemy", [](GameObject& bar, GameObject&, GameObject& other) {
         // The bar keeps the local rotation that made up for a parent at 20 degrees, but its
         // parent now stands at -130, so it faces 150 degrees off until the next frame.
         bar.transform().setParent(&other.transform(), /*worldPositionStays=*/false);
       }},
  };
  const Quat want = Quat::euler(Trelmo_HeathBar::kFacing);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& enemy = eng.createObject("Enemy");
    enemy.transform().setEulerAngles({0, 20, 0});
    GameObject& other = eng.createObject("Other");
    other.transform().setEulerAngles({0, -130, 0});
    GameObject& bar = eng.createObject("Bar", &enemy.transform());
    bar.addComponent<Trelmo_HeathBar>();
    bar.addComponent<Image>();
    eng.frame(1.f / 60);
    c.meddle(bar, enemy, other);
    eng.frame(1.f / 60);
    const Vec3 probe{0.3f, 0.5f, 1};
    EXPECT_TRUE(approx(bar.transform().rotation() * probe, want * probe));
    eng.destroy(enemy);
    eng.destroy(other);
    eng.frame(0);
  }
}

}  // namespace
