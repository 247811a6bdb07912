/*
 * Drives simulated cars and bikes over a flat floor and checks where they end up. The fixture's
 * car() and bike() place a vehicle just above the floor; a test then typically steps a little so
 * it settles, sets engine force, brake or steering, steps again and reads speed, pose and wheel
 * state. Positions and speeds are checked against bounds, since they come out of the physics
 * simulation. The repeat test differs: it builds its own engines and demands exactly equal poses.
 */
#include "platform/physics/RaycastVehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "PhysicsTestSupport.h"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

// Yaw in degrees from atan2(x, z): 0 facing +Z, 90 facing +X, -90 facing -X, so a turn towards +X
// is positive.
float headingOf(const Transform& t) {
  const Vec3 f = t.forward();
  return std::atan2(f.x, f.z) * 180.f / 3.14159265f;
}

// A 200 x 200 floor whose top is y = 0; vehicles stand on it.
struct VehicleTest : PhysicsFixture {
  BoxCollider& floor = box("Floor", {0, -0.5f, 0}, {200, 1, 200});

  // Wheels go in front to back and left to right, so index 0 is front left (x = -0.8, z = 1.4) and
  // index 2 rear left; the wheel pose test relies on this order.
  RaycastVehicle& car(Vec3 pos = {0, 0.8f, 0}) {
    GameObject& g = object("Car", pos);
    g.addComponent<BoxCollider>().setSize({1.8f, 0.6f, 4});
    g.addComponent<Rigidbody>().setMass(1200);
    auto& v = g.addComponent<RaycastVehicle>();
    for (float z : {1.4f, -1.4f})
      for (float x : {-0.8f, 0.8f}) v.addWheel({{x, -0.1f, z}, 0.35f, 0.3f, z > 0, z < 0, z < 0});
    return v;
  }

  // Both wheels sit at x = 0, so they give no support sideways; the bike therefore sets upright,
  // which car() leaves at its default.
  RaycastVehicle& bike(Vec3 pos = {0, 0.8f, 0}) {
    GameObject& g = object("Bike", pos);
    g.addComponent<BoxCollider>().setSize({0.4f, 0.6f, 1.8f});
    g.addComponent<Rigidbody>().setMass(250);
    auto& v = g.addComponent<RaycastVehicle>();
    v.upright = true;
    v.rollInfluence = 0;
    v.addWheel({{0, -0.1f, 0.75f}, 0.33f, 0.3f, true, false, false});
    v.addWheel({{0, -0.1f, -0.75f}, 0.33f, 0.3f, false, true, true});
    return v;
  }
};

TEST_F(VehicleTest, SettlesOnItsWheelsAndStaysPut) {
  RaycastVehicle& v = car();
  step(100);
  EXPECT_EQ(v.groundedWheels(), 4);
  EXPECT_NEAR(v.speed(), 0, 0.05f);
  // The chassis box is 0.6 high, so an origin above 0.35 leaves its underside more than 0.05 clear
  // of the floor.
  const Vec3 p = v.transform().position();
  // Resting on the springs: chassis above the floor, not sunk into it.
  EXPECT_GT(p.y, 0.35f);
  EXPECT_LT(p.y, 0.9f);
  EXPECT_NEAR(p.x, 0, 0.01f);
  EXPECT_NEAR(p.z, 0, 0.05f);
}

TEST_F(VehicleTest, ThrottleDrivesForwardAndBrakeStops) {
  RaycastVehicle& v = car();
  step(30);
  v.setEngineForce(6000);
  step(150);
  EXPECT_GT(v.speed(), 5);
  EXPECT_NEAR(v.speedKmh(), v.speed() * 3.6f, 1e-3f);
  EXPECT_GT(v.transform().position().z, 10);
  EXPECT_NEAR(v.transform().position().x, 0, 0.2f);
  v.setEngineForce(0);
  v.setBrake(3000);
  step(250);
  EXPECT_NEAR(v.speed(), 0, 0.1f);
}

TEST_F(VehicleTest, NegativeForceReverses) {
  RaycastVehicle& v = car();
  step(30);
  v.setEngineForce(-4000);
  step(100);
  EXPECT_LT(v.speed(), -2);
  EXPECT_LT(v.transform().position().z, -2);
}

TEST_F(VehicleTest, SteeringTurnsTheWayItSays) {
  struct Case {
    float steer;
    float sign;
  };
  for (Case c : {Case{20, 1}, Case{-20, -1}}) {
    SCOPED_TRACE(c.steer);
    RaycastVehicle& v = car({c.sign * 40, 0.8f, 0});
    step(30);
    v.setEngineForce(4000);
    v.setSteering(c.steer);
    step(100);
    EXPECT_GT(c.sign * headingOf(v.transform()), 10);
    // Multiplying by the sign lets one bound serve both directions: a car from x = -40 that ends
    // at -43 gives -1 * (-43 + 40) = 3.
    EXPECT_GT(c.sign * (v.transform().position().x - c.sign * 40), 1);
    for (int i = 0; i < v.wheelCount(); ++i)
      EXPECT_EQ(v.wheel(i).steerDegrees, v.wheelSetup(i).steered ? c.steer : 0);
    // The fixture's world lasts for the whole loop, so this car is switched off before the next
    // one is made.
    v.gameObject().setActive(false);
  }
}

TEST_F(VehicleTest, StopsAtAWallInsteadOfPassingThrough) {
  box("Wall", {0, 2, 20}, {20, 4, 1});
  RaycastVehicle& v = car();
  step(30);
  v.setEngineForce(8000);
  step(400);
  // The chassis' front (2 m ahead of its origin) stays in front of the wall's face at z = 19.5.
  EXPECT_LT(v.transform().position().z, 19.5f - 1.9f);
  // Shows that the car really drove towards the wall; one that never moved would pass the check
  // above.
  EXPECT_GT(v.transform().position().z, 10);
  EXPECT_NEAR(v.speed(), 0, 1);
}

TEST_F(VehicleTest, BikeStaysUpAndLeansIntoTheTurn) {
  struct Case {
    float steer;
    float leanSign;
  };
  for (Case c : {Case{0, 0}, Case{12, 1}, Case{-12, -1}}) {
    SCOPED_TRACE(c.steer);
    RaycastVehicle& v = bike({c.leanSign * 60, 0.8f, 0});
    step(30);
    v.setEngineForce(1500);
    step(120);
    // Lean is judged only at speed: a bike that has not got going ends the test here.
    ASSERT_GT(v.speed(), 5);
    v.setSteering(c.steer);
    step(100);
    // up().y is the cosine of the tilt, so 0.6 allows about 53 degrees.
    EXPECT_GT(v.transform().up().y, 0.6f);  // not lying on its side
    EXPECT_EQ(v.groundedWheels(), 2);
    if (c.leanSign == 0) {
      EXPECT_NEAR(v.leanDegrees(), 0, 1);
    } else {
      EXPECT_GT(c.leanSign * v.leanDegrees(), 5);
      EXPECT_LE(std::fabs(v.leanDegrees()), v.maxLeanDegrees + 2);
      EXPECT_GT(c.leanSign * headingOf(v.transform()), 10);
    }
    v.gameObject().setActive(false);
  }
}

TEST_F(VehicleTest, WheelPosesFollowTheBodyAndSpinWhenRolling) {
  RaycastVehicle& v = car();
  step(30);
  const Vec3 p = v.transform().position();
  const Vec3 w0 = v.wheel(0).position;
  // Below its connection point, by about the spring's length.
  EXPECT_NEAR(w0.x, p.x - 0.8f, 0.05f);
  EXPECT_NEAR(w0.z, p.z + 1.4f, 0.05f);
  EXPECT_LT(w0.y, p.y - 0.1f);
  EXPECT_NEAR(w0.y, v.wheelSetup(0).radius, 0.05f);  // touching the floor
  const float spin0 = v.wheel(2).spinDegrees;
  v.setEngineForce(3000);
  step(20);
  EXPECT_NE(v.wheel(2).spinDegrees, spin0);
  EXPECT_TRUE(v.wheel(2).grounded);
}

TEST_F(VehicleTest, HandBrakeActsOnlyOnItsWheels) {
  RaycastVehicle& v = car();
  step(30);
  v.setEngineForce(6000);
  step(120);
  v.setEngineForce(0);
  v.setHandBrake(4000);
  step(300);
  EXPECT_NEAR(v.speed(), 0, 0.2f);
}

TEST_F(VehicleTest, GroundOutsideTheMaskIsNotStoodOn) {
  floor.gameObject().layer = 5;
  RaycastVehicle& v = car();
  // All layers but the floor's, set before the first step so that no wheel finds the floor
  // beforehand.
  v.groundMask = ~Physics::layerBit(5);
  step(5);
  EXPECT_EQ(v.groundedWheels(), 0);
}

TEST_F(VehicleTest, DisabledVehicleNoLongerDrives) {
  RaycastVehicle& v = car();
  step(30);
  v.setEnabled(false);
  v.setEngineForce(6000);
  step(60);
  EXPECT_EQ(v.groundedWheels(), 0);
  EXPECT_EQ(v.body(), nullptr);
  EXPECT_LT(std::fabs(v.transform().position().z), 0.5f);
}

// Two engines one after the other, none from the fixture: each run starts from nothing.
TEST(VehicleRepeatTest, SameInputsGiveTheSamePose) {
  auto run = [](Vec3& pos, Quat& rot) {
    Engine e;
    GameObject& f = e.createObject("Floor");
    f.transform().setPosition({0, -0.5f, 0});
    f.addComponent<BoxCollider>().setSize({200, 1, 200});
    GameObject& g = e.createObject("Car");
    g.transform().setPosition({0, 0.8f, 0});
    g.addComponent<BoxCollider>().setSize({1.8f, 0.6f, 4});
    g.addComponent<Rigidbody>().setMass(1200);
    auto& v = g.addComponent<RaycastVehicle>();
    for (float z : {1.4f, -1.4f})
      for (float x : {-0.8f, 0.8f}) v.addWheel({{x, -0.1f, z}, 0.35f, 0.3f, z > 0, true, z < 0});
    // Throttle for frames 0 to 199, coasting up to 250, then the hand brake, while the steering
    // swings between -25 and 25 degrees about once in 126 frames.
    for (int i = 0; i < 300; ++i) {
      v.setEngineForce(i < 200 ? 5000.f : 0.f);
      v.setSteering(std::sin(i * 0.05f) * 25);
      v.setHandBrake(i > 250 ? 3000.f : 0.f);
      e.frame(Time::kFixedDeltaTime);
    }
    pos = g.transform().position();
    rot = g.transform().rotation();
  };
  Vec3 p1, p2;
  Quat r1, r2;
  run(p1, r1);
  run(p2, r2);
  // Guards against two runs that agree merely because the car stayed put; it starts only 0.8 from
  // the origin.
  EXPECT_GT(p1.length(), 5);
  EXPECT_EQ(p1.x, p2.x);
  EXPECT_EQ(p1.y, p2.y);
  EXPECT_EQ(p1.z, p2.z);
  EXPECT_EQ(r1.x, r2.x);
  EXPECT_EQ(r1.y, r2.y);
  EXPECT_EQ(r1.z, r2.z);
  EXPECT_EQ(r1.w, r2.w);
}

}  // namespace
