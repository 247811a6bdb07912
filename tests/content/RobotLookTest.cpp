/*
 * Steps a bare engine at 60 frames a second with a mouse axis or an arrow key set, then reads the
 * result back from two transforms. Yaw must land on the body and pitch on the aim, which picks up
 * the yaw by being the body's child.
 */
#include <gtest/gtest.h>

#include "content/RobotLook.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"

using namespace engine;

namespace {

struct RobotLookTest : ::testing::Test {
  Engine eng;
  GameObject& robot = eng.createObject("Robot");
  GameObject& rayPos = eng.createObject("RayPos", &robot.transform());
  content::RobotLook& look = robot.addComponent<content::RobotLook>();
  void SetUp() override {
    look.body = &robot.transform();
    look.aim = &rayPos.transform();
  }
  void frameWith(const char* axis, float value) {
    eng.input().setAxis(axis, value);
    eng.frame(1.f / 60);
    eng.input().setAxis(axis, 0);
  }
};

TEST_F(RobotLookTest, MouseTurnsTheBodyAndPitchesTheAimWithinItsLimits) {
  eng.frame(1.f / 60);  // started
  frameWith("Mouse X", 20);  // 20 units at 1.5 degrees each
  EXPECT_NEAR(robot.transform().eulerAngles().y, 30, 1e-3);
  // The aim ray turns with the body.
  EXPECT_TRUE(approx(rayPos.transform().forward(), Quat::euler(0, 30, 0) * Vec3::forward()));
  frameWith("Mouse Y", 100);  // far past the limit: looks up by at most 35 degrees
  // Looking up is a negative pitch and the angle is read back as 0 to 360, so 35 degrees up reads
  // as 325.
  EXPECT_NEAR(rayPos.transform().localEulerAngles().x, 360 - 35, 1e-3);
  EXPECT_GT(rayPos.transform().forward().y, 0.5f);
}

TEST_F(RobotLookTest, ArrowKeysTurnAtTheirRate) {
  eng.frame(1.f / 60);
  eng.input().setKey(key::RightArrow, true);
  for (int i = 0; i < 60; ++i) eng.frame(1.f / 60);  // one second
  EXPECT_NEAR(robot.transform().eulerAngles().y, 90, 0.5);
}

}  // namespace
