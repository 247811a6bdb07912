#include "kits/WaypointMover.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"

using namespace engine;

namespace {

// A 10 x 10 square driven at 10 units per second: one side per second, the loop in four.
struct WaypointMoverTest : ::testing::Test {
  Engine eng;
  GameObject& car = eng.createObject("Car");
  WaypointMover& mover = car.addComponent<WaypointMover>();

  void SetUp() override {
    mover.points = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
    mover.speed = 10;
    mover.turnSpeed = 0;
    mover.targetIndex = 1;
  }
  void run(float seconds) {
    const int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) eng.frame(1.f / 60);
  }
  Vec3 at() const { return car.transform().position(); }
};

TEST_F(WaypointMoverTest, DrivesRoundTheLoopAtItsSpeedFacingAhead) {
  run(0.5f);
  EXPECT_TRUE(approx(at(), {0, 0, 5}, 0.02f));
  EXPECT_TRUE(approx(car.transform().forward(), {0, 0, 1}));
  run(1.f);  // round the first corner without losing distance
  EXPECT_TRUE(approx(at(), {5, 0, 10}, 0.02f));
  EXPECT_TRUE(approx(car.transform().forward(), {1, 0, 0}));
  run(2.5f);  // back to the start: the path is closed
  EXPECT_TRUE(approx(at(), {0, 0, 0}, 0.02f));
  run(0.5f);
  EXPECT_TRUE(approx(at(), {0, 0, 5}, 0.02f));
}

TEST_F(WaypointMoverTest, PauseHoldsItUntilResume) {
  run(0.5f);
  mover.pause();
  const Vec3 held = at();
  run(30);  // no time limit
  EXPECT_TRUE(mover.isPaused());
  EXPECT_EQ(at(), held);
  mover.resume();
  run(0.5f);
  EXPECT_TRUE(approx(at(), {0, 0, 10}, 0.02f));
}

TEST_F(WaypointMoverTest, TurnsGraduallyAtItsTurnSpeed) {
  mover.turnSpeed = 90;
  mover.targetIndex = 2;
  car.transform().setPosition({0, 0, 10});  // facing +z, next point to the right
  eng.frame(0.5f);
  const float yaw = car.transform().eulerAngles().y;
  EXPECT_NEAR(yaw, 45, 0.5f);
}

// On a straight stretch it faces the same way every frame; turned by anything else, or turned
// with the road it drives on, it faces ahead again on the next frame.
TEST_F(WaypointMoverTest, FacesAheadAgainWhenItOrItsRoadIsTurned) {
  struct Case {
    const char* name;
    void (*turn)(GameObject& car, GameObject& road);
  } cases[] = {
      {"the car", [](GameObject& c, GameObject&) { c.transform().setEulerAngles({0, 90, 0}); }},
      // Half a turn about the road's origin keeps the car on its line, heading the same way.
      {"the road", [](GameObject&, GameObject& r) { r.transform().setRotation({0, 1, 0, 0}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& road = eng.createObject("Road");
    car.transform().setParent(&road.transform(), /*worldPositionStays=*/false);
    car.transform().setLocalPosition({0, 0, 0});
    car.transform().setLocalRotation({});
    mover.points = {{0, 0, -100}, {0, 0, 100}};
    mover.targetIndex = 1;
    run(0.5f);
    ASSERT_TRUE(approx(car.transform().forward(), {0, 0, 1}));
    c.turn(car, road);
    eng.frame(1.f / 60);
    EXPECT_TRUE(approx(car.transform().forward(), {0, 0, 1}));
    car.transform().setParent(nullptr);
    eng.destroy(road);
  }
}

TEST_F(WaypointMoverTest, PathOfOnePlaceDoesNotHang) {
  mover.points = {{3, 0, 3}, {3, 0, 3}};
  run(1);
  EXPECT_TRUE(approx(at(), {3, 0, 3}));
}

}  // namespace
