/*
 * Checks how bodies respond to forces, gravity, contacts and transform changes, by stepping a
 * small scene and comparing velocities, positions and raycast hits with values worked out by hand.
 * Each test builds its objects through the fixture, sets up the body, then advances time with
 * step(). The expected numbers rest on a fixed step of 0.02 s and on the sphere collider's default
 * radius of 0.5. Raycasts check that queries agree with the transforms.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsTestSupport.h"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

class PhysicsRigidbodyTest : public PhysicsFixture {
 protected:
  // The body is left dynamic with gravity on, so a test that wants it to float must turn gravity
  // off itself.
  Rigidbody& body(const std::string& name, Vec3 pos, float mass = 1) {
    GameObject& g = object(name, pos);
    g.addComponent<SphereCollider>();
    auto& rb = g.addComponent<Rigidbody>();
    rb.setMass(mass);
    return rb;
  }
};

TEST_F(PhysicsRigidbodyTest, ForceModeChangesVelocityByForceTimesStepOverMass) {
  struct Case {
    const char* name;
    Vec3 force;
    float mass;
    // Expected change, force · 0.02 / mass: 100 · 0.02 / 2 = 1, and -25 · 0.02 / 0.5 = -1.
    Vec3 dv;
  } cases[] = {
      {"100 on mass 2", {100, 0, 0}, 2, {1, 0, 0}},
      {"sideways and up on mass 0.5", {0, 10, -25}, 0.5f, {0, 0.4f, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody& rb = body("b", {0, 10, 0}, c.mass);
    rb.setUseGravity(false);
    // A nonzero start shows that the force adds to the velocity instead of replacing it.
    rb.setVelocity({0, 0, 3});
    step();
    rb.addForce(c.force);
    EXPECT_TRUE(approx(rb.velocity(), {0, 0, 3}));  // applied at the next step
    step();
    EXPECT_TRUE(approx(rb.velocity(), Vec3{0, 0, 3} + c.dv, 1e-4f));
    step();  // once only
    EXPECT_TRUE(approx(rb.velocity(), Vec3{0, 0, 3} + c.dv, 1e-4f));
    // Both cases spawn at the same point in the same engine, so the finished body has to be out of
    // the way before the next one appears.
    rb.gameObject().setActive(false);
  }
}

TEST_F(PhysicsRigidbodyTest, KinematicBodyIgnoresForces) {
  Rigidbody& rb = body("k", {0, 0, 0});
  rb.setIsKinematic(true);
  // Gravity is still on too, so staying put shows that neither it nor the force moves a kinematic
  // body.
  rb.addForce({100, 0, 0});
  step(5);
  EXPECT_TRUE(approx(rb.transform().position(), {0, 0, 0}));
}

TEST_F(PhysicsRigidbodyTest, DynamicBodyFallsAndWritesItsTransform) {
  Rigidbody& rb = body("faller", {0, 100, 0});
  step(50);  // one second
  EXPECT_NEAR(rb.velocity().y, -9.81f, 1e-3f);
  // Semi-implicit steps: y drops by g·dt²·n(n+1)/2.
  const float drop = 9.81f * 0.02f * 0.02f * 50 * 51 / 2;
  // The stepped drop is about 5.003 m where the continuous formula gives 4.905, and the tolerance
  // of 0.01 tells them apart.
  EXPECT_NEAR(rb.transform().position().y, 100 - drop, 1e-2f);
  // Queries see it where it fell to.
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 200, 0}, {0, -1, 0}, hit));
  // The ray comes from above and meets the top of the sphere, one radius over its centre.
  EXPECT_NEAR(hit.point.y, 100 - drop + 0.5f, 1e-2f);
}

TEST_F(PhysicsRigidbodyTest, GravityCanBeTurnedOffAndChanged) {
  Rigidbody& floating = body("floating", {0, 0, 0});
  floating.setUseGravity(false);
  Rigidbody& sideways = body("sideways", {10, 0, 0});
  Physics::setGravity({1, 0, 0});
  step(50);
  EXPECT_TRUE(approx(floating.transform().position(), {0, 0, 0}));
  // 1 m/s² over 50 steps of 0.02 s gives 1 m/s.
  EXPECT_NEAR(sideways.velocity().x, 1, 1e-3f);
  EXPECT_TRUE(approx(Physics::gravity(), {1, 0, 0}));
}

TEST_F(PhysicsRigidbodyTest, BodyRestsOnTheGround) {
  box("ground", {0, -0.5f, 0}, {20, 1, 20});
  Rigidbody& rb = body("ball", {0, 3, 0});
  // Three seconds cover the fall and the settling. The ground's top is at y = 0, so the ball's
  // centre rests at 0.5.
  step(150);
  EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(rb.velocity().length(), 0, 0.05f);
}

TEST_F(PhysicsRigidbodyTest, MovingTheTransformTeleportsTheBody) {
  Rigidbody& rb = body("b", {0, 0, 0});
  rb.setUseGravity(false);
  // Runs the body at its old place first, so that the move below is a teleport and not just a
  // starting pose.
  step();
  rb.transform().setPosition({7, 0, 0});
  step();
  EXPECT_TRUE(approx(rb.transform().position(), {7, 0, 0}, 1e-4f));
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({7, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.rigidbody(), &rb);
}

TEST_F(PhysicsRigidbodyTest, PartMovedAwayFromTheBodyOriginMovesItsShape) {
  GameObject& root = object("root", {0, 0, 0});
  auto& rb = root.addComponent<Rigidbody>();
  rb.setUseGravity(false);
  GameObject& part = object("part", {0, 0, 0}, &root.transform());
  part.addComponent<SphereCollider>();
  step();
  EXPECT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, Physics::kInfinity));
  // Only the part moves while the root stays at the origin, so the shape's offset within the body
  // has to change.
  part.transform().setLocalPosition({3, 0, 0});
  step();
  EXPECT_FALSE(Physics::raycast({0, 5, 0}, {0, -1, 0}, Physics::kInfinity));
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({3, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.rigidbody(), &rb);
  // The body still turns about its own origin.
  rb.setAngularVelocity({0, kDeg2Rad * 90 / 0.2f, 0});  // a quarter turn in ten steps
  step(10);
  // A quarter turn about y takes (3, 0, 0) to (0, 0, -3); turning about the sphere's own centre
  // would have left the part at x = 3.
  EXPECT_TRUE(approx(part.transform().position(), {0, 0, -3}, 0.05f));
}

TEST_F(PhysicsRigidbodyTest, KinematicBodyPushesADynamicOne) {
  GameObject& pusher = box("pusher", {-1.2f, 0, 0}).gameObject();
  pusher.addComponent<Rigidbody>().setIsKinematic(true);
  Rigidbody& rb = body("ball", {0, 0, 0});
  rb.setUseGravity(false);
  // The pusher's face starts at x = -0.7 and the ball's near side at -0.5, so they meet after
  // about 5 moves of 0.04. The whole 1 m takes the face to 0.3.
  for (int i = 0; i < 25; ++i) {
    pusher.transform().translate({0.04f, 0, 0});
    step();
  }
  EXPECT_GT(rb.transform().position().x, 0.3f);
  EXPECT_GT(rb.velocity().x, 0.f);
}

TEST_F(PhysicsRigidbodyTest, CopiesStartOutOfPhysicsAndJoinWhenActive) {
  Rigidbody& rb = body("template", {0, 0, 0}, 3);
  rb.setUseGravity(false);
  GameObject& copy = eng.instantiate(rb.gameObject(), {5, 0, 0}, {});
  auto* crb = copy.getComponent<Rigidbody>();
  ASSERT_NE(crb, nullptr);
  EXPECT_EQ(crb->mass(), 3);
  EXPECT_FALSE(crb->useGravity());
  // No step has run yet: the copy has to be counted, and hit by the ray, without one.
  EXPECT_EQ(eng.service<PhysicsWorld>().bodyCount(), 2);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({5, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.rigidbody(), crb);
}

TEST_F(PhysicsRigidbodyTest, BadSettingsAreRefused) {
  Rigidbody& rb = body("b", {0, 0, 0}, 2);
  LogCapture logs;
  rb.setMass(0);
  rb.setMass(std::numeric_limits<float>::quiet_NaN());
  rb.setVelocity({std::numeric_limits<float>::infinity(), 0, 0});
  EXPECT_EQ(rb.mass(), 2);
  EXPECT_TRUE(approx(rb.velocity(), {}));
  // One message for the zero and one for the NaN; the mass keeps its earlier value of 2.
  EXPECT_EQ(logs.count("Rigidbody mass"), 2);
  EXPECT_TRUE(logs.contains(LogLevel::Warning, "Rigidbody velocity"));
}

}  // namespace
