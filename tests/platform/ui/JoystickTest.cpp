/*
 * Checks how a joystick turns a finger's position into two axis values. UiSystem delivers pointer
 * calls to the pad, and the stick divides the offset from the pad's centre by its radius, limited
 * to length 1. One finger owns the drag; lifting it or hiding the pad returns the values to zero.
 */
#include "platform/ui/CameraJoystick.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"

using engine::CameraJoystick;
using engine::Engine;
using engine::Image;
using engine::UiSystem;
using engine::Vec2;

namespace {

// A 200 x 200 pad centred on (200, 500): radius 100.
struct JoystickTest : ::testing::Test {
  Engine eng;
  UiSystem& ui = eng.service<UiSystem>();
  Image& pad = eng.createObject("joystick").addComponent<Image>();
  // Sits on the same object as the image, whose rectangle supplies the centre and radius.
  CameraJoystick& stick = pad.gameObject().addComponent<CameraJoystick>();
  void SetUp() override { pad.rect = {100, 400, 200, 200}; }
};

TEST_F(JoystickTest, DragOffsetFromTheCentreGivesValuesWithinTheUnitCircle) {
  struct Case {
    const char* name;
    Vec2 to;
    float h, v;
  } cases[] = {
      {"centre", {200, 500}, 0, 0},
      {"half right", {250, 500}, 0.5f, 0},
      {"up is positive", {200, 450}, 0, 0.5f},
      {"past the rim left", {-100, 500}, -1, 0},
      {"diagonal clamped", {400, 300}, std::sqrt(0.5f), std::sqrt(0.5f)},
  };
  ui.pointerDown(1, {200, 500});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.pointerMove(1, c.to);
    EXPECT_NEAR(stick.horizontal(), c.h, 1e-4f);
    EXPECT_NEAR(stick.vertical(), c.v, 1e-4f);
  }
  ui.pointerUp(1, {400, 300});
  EXPECT_FLOAT_EQ(stick.horizontal(), 0);
  EXPECT_FLOAT_EQ(stick.vertical(), 0);
  EXPECT_FALSE(stick.dragging());
}

TEST_F(JoystickTest, OnlyTheFirstFingerSteersAndTheKnobFollows) {
  Image& knob = eng.createObject("knob", &pad.transform()).addComponent<Image>();
  knob.rect = {180, 480, 40, 40};
  // The knob lies over the pad's centre and must not take presses meant for the pad.
  knob.raycastTarget = false;
  stick.handle = &knob;
  ui.pointerDown(1, {250, 500});
  ui.pointerDown(2, {200, 450});
  ui.pointerMove(2, {200, 400});
  EXPECT_NEAR(stick.horizontal(), 0.5f, 1e-4f);
  EXPECT_NEAR(stick.vertical(), 0, 1e-4f);
  EXPECT_NEAR(knob.rect.center().x, 250, 1e-3f);
  // Lifting a finger that does not own the drag must not end it.
  ui.pointerUp(2, {200, 400});
  EXPECT_TRUE(stick.dragging());
  ui.pointerUp(1, {250, 500});
  EXPECT_NEAR(knob.rect.center().x, 200, 1e-3f);
}

TEST_F(JoystickTest, HidingItRecentres) {
  ui.pointerDown(1, {300, 500});
  ASSERT_FLOAT_EQ(stick.horizontal(), 1);
  // No lift is sent, so deactivation itself has to clear the full deflection, or the stick would
  // stay pushed.
  pad.gameObject().setActive(false);
  EXPECT_FLOAT_EQ(stick.horizontal(), 0);
}

}  // namespace
