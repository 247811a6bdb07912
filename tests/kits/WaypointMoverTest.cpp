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

TEST_F(WaypointMoverTest, PathOfOnePlaceDoesNotHang) {
  mover.points = {{3, 0, 3}, {3, 0, 3}};
  run(1);
  EXPECT_TRUE(approx(at(), {3, 0, 3}));
}

}  // namespace
