/*
 * Checks how a TouchHoldButton turns touches into a held state, a value between 0 and 1 and a
 * reported key or named button. Touches go in through UiSystem and change the held state at once,
 * while the value moves as frames run, at 3 per second. The button shares its object with an
 * Image, whose rectangle is where the touches land.
 */
#include "platform/ui/TouchHoldButton.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"

using engine::Engine;
using engine::GameObject;
using engine::Image;
using engine::TouchHoldButton;
using engine::UiSystem;

namespace {

constexpr float kDt = 1.f / 60;

struct TouchHoldTest : ::testing::Test {
  Engine eng;
  UiSystem& ui = eng.service<UiSystem>();
  Image& face = eng.createObject("right").addComponent<Image>();
  TouchHoldButton& button = face.gameObject().addComponent<TouchHoldButton>();
  void SetUp() override { face.rect = {1000, 500, 120, 120}; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng.frame(kDt);
  }
};

TEST_F(TouchHoldTest, RisesWhileHeldCappedAtOneAndFallsAfterRelease) {
  ui.pointerDown(1, {1050, 550});
  EXPECT_TRUE(button.held());
  frames(12);  // 0.2 s at 3 per second
  // Twelve steps of 3 / 60 = 0.05 add up to 0.6; the tolerance absorbs the rounding of the
  // repeated sums.
  EXPECT_NEAR(button.value(), 0.6f, 1e-4f);
  frames(60);
  EXPECT_FLOAT_EQ(button.value(), 1);

  ui.pointerUp(1, {1050, 550});
  EXPECT_FALSE(button.held());
  frames(6);  // 0.1 s
  EXPECT_NEAR(button.value(), 0.7f, 1e-4f);
  frames(60);
  EXPECT_FLOAT_EQ(button.value(), 0);
}

TEST_F(TouchHoldTest, FollowsTheFingerWhileTheGameIsPaused) {
  eng.setTimeScale(0);
  ui.pointerDown(1, {1050, 550});
  frames(12);
  EXPECT_NEAR(button.value(), 0.6f, 1e-4f);
  ui.pointerUp(1, {1050, 550});
  frames(12);
  EXPECT_FLOAT_EQ(button.value(), 0);
}

TEST_F(TouchHoldTest, StaysHeldUntilTheLastFingerLifts) {
  ui.pointerDown(1, {1050, 550});
  ui.pointerDown(2, {1060, 560});
  ui.pointerUp(1, {1050, 550});
  EXPECT_TRUE(button.held());
  ui.pointerUp(2, {1060, 560});
  EXPECT_FALSE(button.held());
}

TEST_F(TouchHoldTest, ReportsItsKeyWhileHeld) {
  button.keyCode = engine::key::A;
  button.buttonName = "Fly";
  ui.pointerDown(1, {1050, 550});
  frames(1);
  EXPECT_TRUE(eng.input().getKey(engine::key::A));
  EXPECT_TRUE(eng.input().getButtonDown("Fly"));
  ui.pointerUp(1, {1050, 550});
  frames(1);
  EXPECT_FALSE(eng.input().getKey(engine::key::A));
  EXPECT_FALSE(eng.input().getButton("Fly"));
}

TEST_F(TouchHoldTest, HidingAHeldButtonReleasesItAndDropsTheValue) {
  button.keyCode = engine::key::V;
  ui.pointerDown(1, {1050, 550});
  frames(30);
  ASSERT_GT(button.value(), 0.9f);
  face.gameObject().setActive(false);
  // An ordinary release would lower the value by only 0.05 in this one frame, so reading 0 shows
  // that hiding drops it outright.
  frames(1);
  EXPECT_FALSE(button.held());
  EXPECT_FLOAT_EQ(button.value(), 0);
  EXPECT_FALSE(eng.input().getKey(engine::key::V));

  // Shown again, the finger that was on it is long gone: it does not come back held.
  face.gameObject().setActive(true);
  ui.pointerUp(1, {1050, 550});
  frames(3);
  EXPECT_FALSE(button.held());
  EXPECT_FLOAT_EQ(button.value(), 0);
}

TEST_F(TouchHoldTest, ACopyStartsReleased) {
  ui.pointerDown(1, {1050, 550});
  frames(10);
  // The original is held at about 10 * 0.05 = 0.5 here. No frame runs before the checks, so a
  // value carried over to the copy would still show.
  GameObject& copy = eng.instantiate(face.gameObject());
  auto* b = copy.getComponent<TouchHoldButton>();
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->held());
  EXPECT_FLOAT_EQ(b->value(), 0);
  EXPECT_FLOAT_EQ(b->rate, 3);
}

}  // namespace
