/*
 * Checks that a trigger volume parented in front of a vehicle pauses its WaypointMover when the
 * player or traffic enters and releases it on exit. The bodies are kinematic and are moved by
 * setting positions, each move followed by a frame so that the overlap is reported before isPaused
 * is read. Two visitors at once and the vehicle's own collider are covered too.
 */
#include "world/Kavrex_CarTrigger.h"

#include <gtest/gtest.h>

#include "kits/WaypointMover.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

using namespace engine;

namespace {

// A parked vehicle with the volume in front of it, and things that come and go through it.
struct CarTriggerTest : ::testing::Test {
  Engine eng;
  GameObject& car = eng.createObject("Car");
  WaypointMover& mover = car.addComponent<WaypointMover>();
  GameObject& volume = eng.createObject("Front", &car.transform());

  void SetUp() override {
    car.tag = "Traffic";
    car.addComponent<Rigidbody>().setIsKinematic(true);
    volume.transform().setLocalPosition({0, 0, 3});
    auto& box = volume.addComponent<BoxCollider>();
    box.setIsTrigger(true);
    // Centred 3 ahead of the car, the box spans z 2 to 4. Visitors wait at z -20, well clear of
    // it.
    box.setSize({2, 2, 2});
    volume.addComponent<Kavrex_CarTrigger>();
  }
  GameObject& visitor(const char* name, const char* tag) {
    GameObject& g = eng.createObject(name);
    g.tag = tag;
    g.transform().setPosition({0, 0, -20});
    g.addComponent<BoxCollider>();
    g.addComponent<Rigidbody>().setIsKinematic(true);
    return g;
  }
  void moveTo(GameObject& g, Vec3 p) {
    g.transform().setPosition(p);
    step();
  }
  // The frame is as long as one fixed physics step, so a single call is enough for an enter or
  // exit to arrive.
  void step() { eng.frame(Time::kFixedDeltaTime); }
};

TEST_F(CarTriggerTest, OnlyThePlayerAndTrafficStopTheVehicle) {
  struct Case {
    const char* tag;
    bool stops;
  } cases[] = {{"Player", true}, {"Traffic", true}, {"Untagged", false}, {"HitBox", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    GameObject& v = visitor("v", c.tag);
    step();
    moveTo(v, {0, 0, 3});
    EXPECT_EQ(mover.isPaused(), c.stops);
    moveTo(v, {0, 0, -20});
    EXPECT_FALSE(mover.isPaused());
    eng.destroy(v);
    step();
  }
}

TEST_F(CarTriggerTest, FirstToLeaveLetsItGoEvenWithAnotherStillInside) {
  GameObject& player = visitor("Player", "Player");
  GameObject& other = visitor("Bus", "Traffic");
  step();
  moveTo(player, {0, 0, 3});
  moveTo(other, {0.5f, 0, 3});
  ASSERT_TRUE(mover.isPaused());
  moveTo(player, {0, 0, -20});
  EXPECT_FALSE(mover.isPaused());
}

}  // namespace

namespace {

TEST_F(CarTriggerTest, ItsOwnBodyDoesNotStopIt) {
  auto& body = car.addComponent<BoxCollider>();
  // The body spans z -3 to 3 and so overlaps the volume's 2 to 4. The car is tagged Traffic, so
  // going by the tag alone would make it stop for itself.
  body.setSize({2, 2, 6});  // reaches into the volume in front
  step();
  step();
  EXPECT_FALSE(mover.isPaused());
}

}  // namespace
