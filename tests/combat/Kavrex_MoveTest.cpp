/*
 * Runs a Kavrex_Move through whole engine frames under a scripted stick and checks the distance
 * covered and the animator's walk flag. The fixture turns the camera to look along +X, so the
 * expected steps show which camera axis each stick axis follows. The stick has to be set before
 * the frame that reads it.
 */
#include "combat/Kavrex_Move.h"

#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/render/Camera.h"

using namespace engine;

namespace {

struct MoveTest : ::testing::Test {
  Engine eng;
  GameObject& cam = eng.createObject("MainCamera");
  GameObject& dino = eng.createObject("Dino");
  Animator& anim = dino.addComponent<Animator>();
  Kavrex_Move& move = dino.addComponent<Kavrex_Move>();

  void SetUp() override {
    cam.tag = "MainCamera";
    cam.addComponent<Camera>();
    cam.transform().setEulerAngles({0, 90, 0});  // looking along +X; right is -Z
    auto c = AnimatorController::create("Dino");
    c->addBool("walk").addState("Idle", 1, true);
    anim.setController(c);
    move.dino_Anim = &anim;
    move._dragObjectSpeed = 0.5f;
    // Gets the first frame over before a test measures anything, so start-up work can't mix with a
    // measured step.
    eng.frame(1.f / 60);
  }
  void stick(float vertical, float horizontal) {
    eng.input().setAxis("Vertical", vertical);
    eng.input().setAxis("Horizontal", horizontal);
  }
  // Where one frame of `dt` takes the dinosaur from the origin.
  Vec3 oneFrame(float dt) {
    // Starting again from the origin makes the returned position equal to the step itself.
    dino.transform().setPosition({});
    eng.frame(dt);
    return dino.transform().position();
  }
};

void expectNear(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4);
  EXPECT_NEAR(got.y, want.y, 1e-4);
  EXPECT_NEAR(got.z, want.z, 1e-4);
}

TEST_F(MoveTest, TheStickDragsAlongTheCameraPerFrameAndOnlyForwardOrRightIsWalking) {
  struct Case {
    float x, y;  // "Vertical", "Horizontal"
    Vec3 step;
    bool walk;
  };
  // In the mixed case, vertical -1 gives -0.5 on X and horizontal 0.5 gives 0.5 x 0.5 = 0.25
  // toward -Z; walk is on because the horizontal part is positive.
  const Case cases[] = {
      {1, 0, {0.5f, 0, 0}, true},           {-1, 0, {-0.5f, 0, 0}, false},
      {0, 1, {0, 0, -0.5f}, true},          {0, -1, {0, 0, 0.5f}, false},
      {-1, 0.5f, {-0.5f, 0, -0.25f}, true}, {0, 0, {0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    stick(c.x, c.y);
    // Not scaled by the frame time: the same step at 30 and at 120 frames a second.
    for (float dt : {1.f / 30, 1.f / 120}) {
      expectNear(oneFrame(dt), c.step);
      EXPECT_EQ(anim.getBool("walk"), c.walk);
    }
    EXPECT_FLOAT_EQ(move.x, c.x);
    EXPECT_FLOAT_EQ(move.y, c.y);
  }
}

TEST_F(MoveTest, ACameraLookingDownDragsDownwardToo) {
  cam.transform().setEulerAngles({30, 0, 0});
  stick(1, 0);
  expectNear(oneFrame(1.f / 60), Vec3{0, -0.25f, 0.5f * 0.8660254f});
}

TEST_F(MoveTest, APausedGameDoesNotMoveTheDinosaur) {
  stick(1, 0);
  eng.setTimeScale(0);
  for (int i = 0; i < 10; ++i) eng.frame(1.f / 60);
  EXPECT_EQ(dino.transform().position(), (Vec3{}));
  eng.setTimeScale(1);
  // One step of 0.5 after the pause shows that the ten held frames did not add up.
  eng.frame(1.f / 60);
  expectNear(dino.transform().position(), {0.5f, 0, 0});
}

}  // namespace
