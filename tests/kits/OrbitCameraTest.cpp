/*
 * Runs an orbit camera through simulated frames and checks where it ends up, which way it looks
 * and how far it stays from its target. The fixture wires camera to target, each test changes
 * angles, input, obstacles or offset, and then steps the engine before measuring, since the camera
 * moves during frames. Two probes work from the physics world instead of the camera's own figures:
 * one for overlap with solids, one for a clear line to the pivot.
 */
#include "kits/OrbitCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/CameraJoystick.h"
#include "platform/ui/Image.h"

using namespace engine;

namespace {

// A target standing at the origin with a capsule of its own; the camera orbits 1.5 m above it.
struct OrbitCameraTest : ::testing::Test {
  // The engine comes first because the references below are initialised from it, in declaration
  // order.
  Engine eng;
  GameObject& robot = eng.createObject("Robot");
  GameObject& camObj = eng.createObject("Camera");
  OrbitCamera& cam = camObj.addComponent<OrbitCamera>();

  void SetUp() override {
    auto& capsule = robot.addComponent<CapsuleCollider>();
    capsule.setCenter({0, 0.9f, 0});
    cam.target = &robot.transform();
    cam.yaw = 0;
    cam.pitch = 0;
  }
  GameObject& box(const std::string& name, Vec3 pos, Vec3 size) {
    GameObject& g = eng.createObject(name);
    g.transform().setPosition(pos);
    g.addComponent<BoxCollider>().setSize(size);
    return g;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng.frame(1.f / 60);
  }
  Vec3 at() const { return camObj.transform().position(); }
  // The offset is added in world axes, so turning the target does not move this point.
  Vec3 pivot() const { return robot.transform().position() + Vec3{0, 1.5f, 0}; }
  // Nothing solid but the target's own capsule touches the camera's sphere (or, with a radius
  // of 0, its point).
  bool inGeometry(float radius) const {
    for (Collider* c : Physics::overlapSphere(at(), radius))
      if (&c->gameObject() != &robot) return true;
    return false;
  }
  // Nothing stands between the pivot and the camera: it does not see the target through a wall.
  bool lineOfSight() const {
    const Vec3 d = at() - pivot();
    RaycastHit hit;
    // With the camera on the pivot there is no direction to cast in, so the length test has to
    // come before the raycast.
    return d.length() < 1e-4f || !Physics::raycast(pivot(), d, hit, d.length()) ||
           &hit.collider->gameObject() == &robot;
  }
};

// Depth is -6 behind the view direction: at yaw 180 behind means +z, so a target at z = 5 puts the
// camera at 5 + 6 = 11. Pitch 30 lifts it by 6 * sin 30 = 3.
TEST_F(OrbitCameraTest, SitsAtTheOffsetBehindThePivotAndFollowsTheTarget) {
  struct Case {
    float yaw, pitch;
    Vec3 target;
    Vec3 expected;  // camera position
  } cases[] = {
      {0, 0, {0, 0, 0}, {0, 1.5f, -6}},
      {90, 0, {0, 0, 0}, {-6, 1.5f, 0}},
      {180, 0, {5, 0, 5}, {5, 1.5f, 11}},
      {0, 30, {0, 0, 0}, {0, 1.5f + 3, -6 * std::cos(30 * kDeg2Rad)}},  // looking down from above
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaw);
    robot.transform().setPosition(c.target);
    cam.yaw = c.yaw;
    cam.pitch = c.pitch;
    frames(1);
    EXPECT_TRUE(approx(at(), c.expected, 1e-3f));
    // It looks the way it orbits: along the line to the pivot.
    EXPECT_TRUE(approx(camObj.transform().forward(), (pivot() - at()).normalized(), 1e-3f));
  }
}

// The mouse cases work at 1.5 degrees a unit: 10 gives 15, while -100 would give 150 and is held
// at 60. The delta is added once, so the 60 frames must not apply it again.
TEST_F(OrbitCameraTest, LookInputTurnsItAndPitchIsClamped) {
  CameraJoystick& stick = eng.createObject("Stick").addComponent<CameraJoystick>();
  stick.gameObject().addComponent<Image>().rect = {0, 0, 200, 200};
  cam.joystick = &stick;
  struct Case {
    const char* name;
    float mouseX, mouseY;
    Vec2 stickAt;  // canvas point the finger holds, the stick's centre is (100, 100)
    float yaw, pitch;
  } cases[] = {
      {"mouse right turns right", 10, 0, {100, 100}, 15, 0},
      {"mouse up looks up", 0, 10, {100, 100}, 0, -15},
      {"mouse far down stops at the top limit", 0, -100, {100, 100}, 0, 60},
      {"mouse far up stops at the bottom limit", 0, 100, {100, 100}, 0, -30},
      {"stick right for a second", 0, 0, {200, 100}, 150, 0},
      {"stick up for a second looks up", 0, 0, {100, 50}, 0, -30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cam.yaw = 0;
    cam.pitch = 0;
    PointerEvent e;
    e.pointerId = 1;
    e.canvasPosition = c.stickAt;
    // A press at the stick's centre leaves it neutral, which lets the mouse cases share this path.
    stick.pointerDown(e);
    eng.input().addAxisDelta("Mouse X", c.mouseX);
    eng.input().addAxisDelta("Mouse Y", c.mouseY);
    frames(60);
    stick.pointerUp(e);
    // Compared as an angle, so a yaw that differs by a full turn still matches.
    EXPECT_NEAR(deltaAngle(c.yaw, cam.yaw), 0, 0.5f);
    EXPECT_NEAR(cam.pitch, c.pitch, 0.5f);
  }
}

TEST_F(OrbitCameraTest, ComesInFrontOfAWallAndEasesBackOutWhenItGoes) {
  cam.snap();
  // The wall's near face is at z = -3 + 0.25 = -2.75, and the camera's centre must stay a further
  // collisionRadius in front of it.
  GameObject& wall = box("Wall", {0, 2, -3}, {10, 4, 0.5f});  // between pivot and camera
  frames(1);
  // At once, not over several frames: never seen through the wall.
  EXPECT_LT(cam.distance(), 3 - 0.25f - cam.collisionRadius + 1e-3f);
  EXPECT_GT(cam.distance(), 2);
  EXPECT_GT(at().z, -2.75f + cam.collisionRadius - 1e-3f);
  // Slightly under the full radius, so resting against the face does not count as overlap.
  EXPECT_FALSE(inGeometry(cam.collisionRadius * 0.95f));
  wall.setActive(false);
  const float pulled = cam.distance();
  frames(1);
  EXPECT_GT(cam.distance(), pulled);
  EXPECT_LT(cam.distance(), 5);
  frames(180);
  EXPECT_NEAR(cam.distance(), 6, 0.01f);
}

TEST_F(OrbitCameraTest, NeverEndsInsideABox) {
  struct Case {
    const char* name;
    Vec3 pos, size;
    bool roomAtPivot;  // else only the camera's point can be kept out
  } cases[] = {
      {"box round where the camera would be", {0, 1.5f, -6}, {3, 3, 3}, true},
      {"thin wall just behind the target", {0, 2, -0.5f}, {10, 4, 0.1f}, true},
      {"wall touching the pivot", {0, 2, -0.45f}, {10, 4, 0.5f}, false},
      {"low ceiling over a steep view", {0, 3, -3}, {10, 0.5f, 10}, true},
      {"floor under a view from below", {0, 0.2f, -3}, {10, 0.4f, 10}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& b = box("Box", c.pos, c.size);
    // Pitch -30 would put the camera at 1.5 - 3 = -1.5, under the floor case's top at 0.4.
    for (float pitch : {-30.f, 0.f, 45.f}) {
      cam.pitch = pitch;
      for (float yaw : {-20.f, 0.f, 20.f}) {
        cam.yaw = yaw;
        // Too few frames to ease fully out after the previous view, so the checks also cover a
        // camera still on its way.
        frames(3);
        EXPECT_FALSE(inGeometry(c.roomAtPivot ? cam.collisionRadius * 0.95f : 0.f))
            << "pitch " << pitch << " yaw " << yaw;
        // A camera in free space beyond the wall would pass the overlap check alone.
        EXPECT_TRUE(lineOfSight()) << "pitch " << pitch << " yaw " << yaw;
      }
    }
    eng.destroy(b);
    // Destruction completes with the frame, so the old box cannot disturb the next case.
    frames(1);
  }
}

TEST_F(OrbitCameraTest, FollowsACameraDepthChangeSmoothly) {
  cam.snap();
  struct Case {
    float depth;
  } cases[] = {{-12.63f}, {-6}};
  float before = 6;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    cam.cameraOffset.z = c.depth;
    frames(1);
    const float first = cam.distance();
    EXPECT_GT(std::fabs(first - before), 0.01f);                      // on its way
    // For -12.63 the first frame may cover at most about 2.53 of the 6.63 to go.
    EXPECT_LT(std::fabs(first - before), std::fabs(c.depth) * 0.2f);  // but not there yet
    frames(5);
    EXPECT_GT(std::fabs(cam.distance() - before), std::fabs(first - before));
    frames(180);
    EXPECT_NEAR(cam.distance(), -c.depth, 0.01f);
    EXPECT_TRUE(approx(at(), pivot() + Vec3{0, 0, c.depth}, 0.01f));
    before = cam.distance();
  }
}

}  // namespace
