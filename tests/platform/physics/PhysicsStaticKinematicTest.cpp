// Static and kinematic colliders live in the broadphase only, with their velocities and sleep kept
// by the physics world: these are the paths where that could go wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/PhysicsTestSupport.h"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

using Events = std::vector<std::string>;

class PhysicsStaticKinematicTest : public PhysicsFixture {
 protected:
  Rigidbody& ball(const std::string& name, Vec3 pos) {
    GameObject& g = object(name, pos);
    g.addComponent<SphereCollider>().setRadius(0.5f);
    return g.addComponent<Rigidbody>();
  }
};

TEST_F(PhysicsStaticKinematicTest, GroundMadeWhileTheWorldRunsHoldsABodyAndIsHit) {
  step(5);  // the world is running before the ground exists
  BoxCollider& ground = box("ground", {0, -0.5f, 0}, {20, 1, 20});
  Rigidbody& rb = ball("ball", {0, 2, 0});
  step(150);
  EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.05f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({5, 5, 5}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider.get(), &ground);
  EXPECT_NEAR(hit.point.y, 0, 1e-3f);
}

TEST_F(PhysicsStaticKinematicTest, MovedGroundIsHitWhereItIsAndBodiesLandOnItThere) {
  BoxCollider& ground = box("ground", {0, -0.5f, 0}, {4, 1, 4});
  Rigidbody& rb = ball("ball", {0, 1, 0});
  step(200);
  ASSERT_TRUE(rb.isSleeping());
  ASSERT_NEAR(rb.transform().position().y, 0.5f, 0.05f);
  ground.transform().setPosition({30, -0.5f, 0});
  step();
  RaycastHit hit;
  EXPECT_FALSE(Physics::raycast({1.5f, 5, 0}, {0, -1, 0}, hit, 10.f));
  ASSERT_TRUE(Physics::raycast({30, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider.get(), &ground);
  std::vector<Collider*> found;
  EXPECT_EQ(Physics::overlapSphere({30, 0, 0}, 0.2f, found), 1);
  // A body dropped where the ground is now rests on it; the old place holds nothing.
  Rigidbody& there = ball("there", {30, 2, 0});
  Rigidbody& here = ball("here", {1.5f, 2, 0});
  step(150);
  EXPECT_NEAR(there.transform().position().y, 0.5f, 0.05f);
  EXPECT_LT(here.transform().position().y, -5.f);
}

TEST_F(PhysicsStaticKinematicTest, KinematicMoverReportsItsSpeedInCollisions) {
  struct Case {
    const char* name;
    Vec3 pos, stepMove;
  } cases[] = {
      {"along x", {-3, 0, 0}, {0.1f, 0, 0}},
      {"down onto it", {0, 3, 0}, {0, -0.1f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody& target = ball("target", {0, 0, 0});
    target.setUseGravity(false);
    auto& targetRec = record(target.gameObject());
    GameObject& pusher = box("pusher", c.pos).gameObject();
    pusher.addComponent<Rigidbody>().setIsKinematic(true);
    step();
    for (int i = 0; i < 40 && take().empty(); ++i) {
      pusher.transform().translate(c.stepMove);
      step();
    }
    // 0.1 m a step of 0.02 s: the target sees the pusher coming at 5 m/s.
    EXPECT_TRUE(approx(targetRec.last.relativeVelocity, c.stepMove / Time::kFixedDeltaTime, 0.05f));
    EXPECT_GT(dot(target.velocity(), c.stepMove), 0.f);  // and it was pushed
    eng.destroy(target.gameObject());
    eng.destroy(pusher);
    step();
    take();
  }
}

// A mover's speed in a collision is its move over the last step alone: not a speed it had steps
// before, and all of the step's move however many syncs it went through.
TEST_F(PhysicsStaticKinematicTest, KinematicMoverSpeedIsItsMoveOverTheLastStep) {
  struct Case {
    const char* name;
    int runUpSteps;     // steps of 0.1 along x, far from the ball, first
    int stillSteps;     // then standing
    int syncsInMove;    // then the move into the ball, 0.1 along x, in this many syncs (0: none)
    float ballSpeed;    // the ball's own speed along -x
    float pusherSpeed;  // what the ball must see the pusher come at
  } cases[] = {
      {"stopped after a run-up, the ball rolls into it", 10, 5, 0, 3, 0},
      {"standing the step after its run-up", 10, 0, 0, 3, 0},
      {"one move in two syncs", 0, 1, 2, 0, 5},
      {"moved by a sync between steps", 0, 1, 1, 0, 5},
      {"after a run-up, one move in three syncs", 10, 0, 3, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& pusher = box("pusher", {-20, 0, 0}).gameObject();
    pusher.addComponent<Rigidbody>().setIsKinematic(true);
    step();
    for (int i = 0; i < c.runUpSteps; ++i) {
      pusher.transform().translate({0.1f, 0, 0});
      step();
    }
    // The ball waits, or rolls in, to meet the pusher's face in the last step below.
    const float face = pusher.transform().position().x + 0.5f;
    const float gap = c.syncsInMove > 0 ? 0.05f : -0.02f;
    const float rollIn = c.ballSpeed * Time::kFixedDeltaTime * static_cast<float>(c.stillSteps);
    Rigidbody& ball = this->ball("ball", {face + 0.5f + gap + rollIn, 0, 0});
    ball.setUseGravity(false);
    ball.setVelocity({-c.ballSpeed, 0, 0});
    auto& rec = record(ball.gameObject());
    step(c.stillSteps);
    ASSERT_EQ(take(), Events{});
    for (int i = 0; i < c.syncsInMove; ++i) {
      pusher.transform().translate({0.1f / static_cast<float>(c.syncsInMove), 0, 0});
      if (i + 1 < c.syncsInMove || c.syncsInMove == 1) Physics::syncTransforms();
    }
    step();
    ASSERT_EQ(take(), (Events{"ball:collide:pusher"}));
    EXPECT_TRUE(approx(rec.last.relativeVelocity, {c.pusherSpeed + c.ballSpeed, 0, 0}, 0.05f))
        << rec.last.relativeVelocity.x;
    eng.destroy(ball.gameObject());
    eng.destroy(pusher);
    step();
    take();
  }
}

// A mover turning about the vertical (a walker's heading) pushes the way it sweeps, as fast as
// its turn moves the point of contact.
TEST_F(PhysicsStaticKinematicTest, TurningMoverHitsWithTheSpeedOfItsSweep) {
  struct Case {
    const char* name;
    float degreesPerStep;
    float side;  // where the ball waits: the side the paddle's end sweeps toward
  } cases[] = {{"turning left", 3, -1}, {"turning right", -3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody& target = ball("target", {1.5f, 0, 0.9f * c.side});
    target.setUseGravity(false);
    record(target.gameObject());
    BoxCollider& paddle = box("paddle", {0, 0, 0}, {4, 1, 0.2f});
    paddle.gameObject().addComponent<Rigidbody>().setIsKinematic(true);
    step();
    float turned = 0;
    for (int i = 0; i < 60 && take().empty(); ++i) {
      turned += c.degreesPerStep;
      paddle.transform().setRotation(Quat::euler(0, turned, 0));
      step();
    }
    // The end sweeps at ω r: 3° a step of 0.02 s is 2.6 rad/s, about 4 m/s at 1.5 m out.
    const float sweep = std::fabs(c.degreesPerStep) * kDeg2Rad / Time::kFixedDeltaTime * 1.5f;
    step();
    EXPECT_GT(target.velocity().z * c.side, 0.7f * sweep) << "pushed the way the paddle sweeps";
    EXPECT_LT(target.velocity().z * c.side, 2.5f * sweep);
    eng.destroy(target.gameObject());
    eng.destroy(paddle.gameObject());
    step();
    take();
  }
}

TEST_F(PhysicsStaticKinematicTest, KinematicBodySleepsWhenLeftAloneAndWakesWhenMoved) {
  GameObject& k = box("k", {0, 0, 0}).gameObject();
  auto& rb = k.addComponent<Rigidbody>();
  rb.setIsKinematic(true);
  for (int i = 0; i < 50; ++i) {
    k.transform().translate({0.01f, 0, 0});
    step();
  }
  EXPECT_FALSE(rb.isSleeping());  // moved every step
  step(40);
  EXPECT_FALSE(rb.isSleeping());  // not yet the deactivation time
  step(80);
  EXPECT_TRUE(rb.isSleeping());
  k.transform().translate({1, 0, 0});
  step();
  EXPECT_FALSE(rb.isSleeping());
  // Asleep, it still counts for triggers: a volume made around it hears it.
  step(150);
  ASSERT_TRUE(rb.isSleeping());
  record(k);
  GameObject& volume = object("volume", k.transform().position());
  volume.addComponent<BoxCollider>().setIsTrigger(true);
  record(volume);
  step();
  EXPECT_EQ(takeSorted(), (Events{"k:enter:volume", "volume:enter:k"}));
}

TEST_F(PhysicsStaticKinematicTest, TriggerReEnabledAroundAMoverEntersAgain) {
  struct Case {
    const char* name;
    bool triggerOnMover;  // else the trigger is a static volume
  } cases[] = {{"static volume", false}, {"trigger carried by the mover", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& volume = object("volume", {});
    auto& vc = volume.addComponent<BoxCollider>();
    vc.setSize({4, 4, 4});
    vc.setIsTrigger(!c.triggerOnMover);
    record(volume);
    GameObject& m = object("mover", {0.5f, 0, 0});
    auto& mc = m.addComponent<SphereCollider>();
    mc.setIsTrigger(c.triggerOnMover);
    m.addComponent<Rigidbody>().setIsKinematic(true);
    record(m);
    step();
    ASSERT_EQ(takeSorted(), (Events{"mover:enter:volume", "volume:enter:mover"}));
    Collider& toggled = c.triggerOnMover ? static_cast<Collider&>(mc) : vc;
    toggled.setEnabled(false);
    EXPECT_EQ(takeSorted(), (Events{"mover:exit:volume", "volume:exit:mover"}));
    // Moving on inside while it is off, then back on: one fresh enter, then quiet.
    for (int i = 0; i < 5; ++i) {
      m.transform().translate({-0.1f, 0, 0});
      step();
    }
    EXPECT_EQ(take(), Events{});
    toggled.setEnabled(true);
    step();
    EXPECT_EQ(takeSorted(), (Events{"mover:enter:volume", "volume:enter:mover"}));
    m.transform().translate({-0.1f, 0, 0});
    step(3);
    EXPECT_EQ(take(), Events{});
    eng.destroy(volume);
    eng.destroy(m);
    step();
    take();
  }
}

}  // namespace

namespace {

// Movers never meet statics or each other; a trigger or a dynamic body on one side still counts.
struct SweepCase {
  const char* name;
  bool trigger;  // the object in the mover's path is a trigger
  bool dynamic;  // ... or has a dynamic body
  Events expected;
};

class PhysicsPairFilterTest : public PhysicsStaticKinematicTest,
                              public ::testing::WithParamInterface<SweepCase> {};

TEST_P(PhysicsPairFilterTest, MoverSweepingThroughPairsOnlyWhereATriggerOrBodyTakesPart) {
  const SweepCase& c = GetParam();
  // A solid static and another mover stand in the path whatever the case.
  record(box("wall", {3, 0, 0}).gameObject());
  BoxCollider& other = box("other", {6, 0, 0});
  other.gameObject().addComponent<Rigidbody>().setIsKinematic(true);
  record(other.gameObject());
  BoxCollider& target = box("target", {14, 0, 0});
  target.setIsTrigger(c.trigger);
  if (c.dynamic) target.gameObject().addComponent<Rigidbody>().setUseGravity(false);
  record(target.gameObject());
  BoxCollider& mover = box("mover", {0, 0, 0});
  mover.gameObject().addComponent<Rigidbody>().setIsKinematic(true);
  record(mover.gameObject());
  PhysicsWorld& world = eng.service<PhysicsWorld>();
  int pairsBeforeTarget = 0;
  for (int i = 0; i < 85; ++i) {  // 0.2 a step: through the wall and the other mover, then on
    mover.transform().setPosition({0.2f * static_cast<float>(i + 1), 0, 0});
    step();
    if (mover.transform().position().x < 8.5f)
      pairsBeforeTarget = std::max(pairsBeforeTarget, world.pairCount());
  }
  EXPECT_EQ(pairsBeforeTarget, 0) << "the wall and the other mover cost no pair";
  Events got = takeSorted();
  // A dynamic body is pushed along; only its first touch is the contract here.
  if (c.dynamic && !c.trigger) got.resize(std::min<size_t>(got.size(), 2));
  EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsPairFilterTest,
    ::testing::Values(
        SweepCase{"StaticSolid", false, false, {}},
        SweepCase{"StaticTrigger", true, false,
                  {"mover:enter:target", "mover:exit:target", "target:enter:mover",
                   "target:exit:mover"}},
        SweepCase{"TriggerOnADynamicBody", true, true,
                  {"mover:enter:target", "mover:exit:target", "target:enter:mover",
                   "target:exit:mover"}},
        SweepCase{"DynamicBody", false, true, {"mover:collide:target", "target:collide:mover"}}),
    [](const ::testing::TestParamInfo<SweepCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// Solid movers keep a broadphase tree of their own; these are the ways in and out of it.
TEST_F(PhysicsStaticKinematicTest, TriggerMovingOntoAStillMoverEntersAndLeavingExits) {
  BoxCollider& mover = box("mover", {0, 0, 0});
  mover.gameObject().addComponent<Rigidbody>().setIsKinematic(true);
  record(mover.gameObject());
  BoxCollider& volume = box("volume", {10, 0, 0});
  volume.setIsTrigger(true);
  volume.gameObject().addComponent<Rigidbody>().setIsKinematic(true);
  record(volume.gameObject());
  step(60);  // the mover settles and sleeps; only the trigger moves from here on
  EXPECT_EQ(take(), Events{});
  for (int i = 1; i <= 50; ++i) {
    volume.transform().setPosition({10 - 0.2f * static_cast<float>(i), 0, 0});
    step();
  }
  EXPECT_EQ(takeSorted(), (Events{"mover:enter:volume", "volume:enter:mover"}));
  volume.transform().setPosition({-10, 0, 0});
  step(2);
  EXPECT_EQ(takeSorted(), (Events{"mover:exit:volume", "volume:exit:mover"}));
}

TEST_F(PhysicsStaticKinematicTest, MoverTurnedTriggerMeetsAnotherMoverAndTurnedBackExits) {
  BoxCollider& a = box("a", {0, 0, 0});
  a.gameObject().addComponent<Rigidbody>().setIsKinematic(true);
  record(a.gameObject());
  BoxCollider& b = box("b", {0.5f, 0, 0});
  b.gameObject().addComponent<Rigidbody>().setIsKinematic(true);
  record(b.gameObject());
  step(3);
  EXPECT_EQ(take(), Events{});
  a.setIsTrigger(true);
  step(2);
  EXPECT_EQ(takeSorted(), (Events{"a:enter:b", "b:enter:a"}));
  // Moving apart and back while a trigger: the pair goes and comes as the boxes do.
  for (int i = 1; i <= 30; ++i) {
    a.transform().setPosition({-0.3f * static_cast<float>(i), 0, 0});
    step();
  }
  EXPECT_EQ(takeSorted(), (Events{"a:exit:b", "b:exit:a"}));
  for (int i = 29; i >= 0; --i) {
    a.transform().setPosition({-0.3f * static_cast<float>(i), 0, 0});
    step();
  }
  EXPECT_EQ(takeSorted(), (Events{"a:enter:b", "b:enter:a"}));
  a.setIsTrigger(false);
  step(2);
  EXPECT_EQ(takeSorted(), (Events{"a:exit:b", "b:exit:a"}));
  EXPECT_EQ(eng.service<PhysicsWorld>().pairCount(), 0) << "two solid movers keep no pair";
}

// Queries see movers where they are, also after small moves that leave the broadphase alone.
TEST_F(PhysicsStaticKinematicTest, QueriesFindAMoverWhereItIsAndHonourItsLayer) {
  BoxCollider& mover = box("mover", {0, 0, 0}, {1, 1, 1}, 5);
  mover.gameObject().addComponent<Rigidbody>().setIsKinematic(true);
  step();
  for (int i = 1; i <= 7; ++i) {  // 0.07 m in all: inside the box the broadphase gave it
    mover.transform().setPosition({0, 0, 0.01f * static_cast<float>(i)});
    step();
  }
  for (float z : {0.07f, 20.f}) {
    mover.transform().setPosition({0, 0, z});
    step();
    SCOPED_TRACE(z);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({-10, 0, z}, {1, 0, 0}, hit, 100));
    EXPECT_EQ(hit.collider.get(), &mover);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_FALSE(Physics::raycast({-10, 0, z}, {1, 0, 0}, hit, 100, ~Physics::layerBit(5)));
    EXPECT_FALSE(Physics::raycast({-10, 0, z + 0.6f}, {1, 0, 0}, hit, 100));
    ASSERT_TRUE(Physics::sphereCast({-10, 0, z + 0.8f}, 0.5f, {1, 0, 0}, hit, 100));
    EXPECT_EQ(hit.collider.get(), &mover);
    std::vector<Collider*> found;
    EXPECT_EQ(Physics::overlapSphere({0, 0, z + 0.9f}, 0.5f, found), 1);
    EXPECT_EQ(Physics::overlapSphere({0, 0, z + 1.1f}, 0.5f, found), 0);
    EXPECT_EQ(Physics::overlapSphere({0, 0, z}, 0.5f, found, ~Physics::layerBit(5)), 0);
  }
}

}  // namespace
