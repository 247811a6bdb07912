/*
 * Follows finger movement on a look pad from pointer calls to events and on to the look axes. One
 * finger is tracked from press to lift, and its position changes are raised at once as canvas
 * offsets. The next frame adds them up into the axes, which then drop back to zero. Scripted
 * touches take the same event route, so listeners and active state matter to them too.
 */
#include "platform/ui/LookPad.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScriptedInput.h"
#include "platform/ui/UiSystem.h"

using engine::Engine;
using engine::Image;
using engine::LookPad;
using engine::ScriptedInput;
using engine::UiSystem;
using engine::Vec2;

namespace {

struct LookPadTest : ::testing::Test {
  Engine eng;
  UiSystem& ui = eng.service<UiSystem>();
  Image& area = eng.createObject("lookpad").addComponent<Image>();
  LookPad& pad = area.gameObject().addComponent<LookPad>();
  std::vector<Vec2> moves;
  void SetUp() override {
    area.rect = {640, 0, 640, 720};
    // A fully transparent image still has to receive touches.
    area.color = engine::Color::clear();
    pad.onFingerMove.addListener([this](Vec2 d) { moves.push_back(d); });
  }
};

TEST_F(LookPadTest, EachMoveOfTheTrackedFingerRaisesOneEvent) {
  ui.pointerDown(1, {700, 300});
  ui.pointerMove(1, {710, 300});
  ui.pointerMove(1, {710, 300});  // not a move
  ui.pointerMove(1, {715, 290});
  ui.pointerMove(1, {100, 290});  // off the pad, still the same finger
  // Offsets are measured from the previous position, not from the press: 710 - 700 = 10, then (5,
  // -10), then 100 - 715 = -615.
  EXPECT_EQ(moves, (std::vector<Vec2>{{10, 0}, {5, -10}, {-615, 0}}));
  ui.pointerUp(1, {100, 290});
  ui.pointerMove(1, {120, 290});  // lifted: nothing
  EXPECT_EQ(moves.size(), 3u);
}

TEST_F(LookPadTest, ASecondFingerIsIgnoredUntilTheFirstLifts) {
  ui.pointerDown(1, {700, 300});
  ui.pointerDown(2, {900, 300});
  ui.pointerMove(2, {950, 300});
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(pad.trackedFinger(), 1);
  ui.pointerUp(1, {700, 300});
  ui.pointerUp(2, {950, 300});
  // Finger 2 was ignored earlier, so it takes over only through a fresh press after finger 1 has
  // lifted.
  ui.pointerDown(2, {900, 300});
  ui.pointerMove(2, {905, 300});
  EXPECT_EQ(moves.size(), 1u);
}

TEST_F(LookPadTest, MovesFeedTheLookAxesForOneFrameInCanvasUnits) {
  // Must precede the pointer calls, which are given in screen pixels: (1400, 600) lands at (700,
  // 300) on the canvas, inside the pad.
  ui.setScreenSize(2560, 1440);  // twice the canvas: pixel moves halve
  pad.sensitivity = 0.5f;
  ui.pointerDown(1, {1400, 600});
  ui.pointerMove(1, {1420, 600});
  ui.pointerMove(1, {1440, 560});
  ASSERT_EQ(moves.size(), 2u);
  // The pixel offset (20, -40) halves to (10, -20).
  EXPECT_EQ(moves[1], (Vec2{10, -20}));
  eng.frame(1.f / 60);
  // Both moves fall in one frame, so their x offsets are summed before sensitivity applies: 20 *
  // 0.5 = 10. For y the sign is flipped, so -20 becomes 10.
  EXPECT_FLOAT_EQ(eng.input().getAxis("Mouse X"), (10 + 10) * 0.5f);
  EXPECT_FLOAT_EQ(eng.input().getAxis("Mouse Y"), 20 * 0.5f);  // dragged up: looks up
  eng.frame(1.f / 60);
  EXPECT_FLOAT_EQ(eng.input().getAxis("Mouse X"), 0);
}

TEST_F(LookPadTest, ScriptedTouchMovesReachActivePadsOnly) {
  Image& other = eng.createObject("hidden pad").addComponent<Image>();
  LookPad& hidden = other.gameObject().addComponent<LookPad>();
  int hiddenMoves = 0;
  hidden.onFingerMove.addListener([&](Vec2) { ++hiddenMoves; });
  other.gameObject().setActive(false);

  ScriptedInput script(eng);
  // The return value counts the pads reached, not the moves made, so the hidden pad leaves it at
  // 1.
  EXPECT_EQ(script.touchMove(5), 1);
  EXPECT_EQ(moves.size(), 5u);
  EXPECT_EQ(hiddenMoves, 0);
  EXPECT_FALSE(pad.tracking());  // the scripted finger is lifted afterwards
  eng.frame(1.f / 60);
  EXPECT_GT(eng.input().getAxis("Mouse X"), 0);
}

TEST_F(LookPadTest, AListenerThatHidesThePadStopsTheScriptedMoves) {
  // Runs after the fixture's listener, which has already stored the move. The pad is therefore
  // hidden during the second move, and the remaining eight must not be delivered.
  pad.onFingerMove.addListener([&](Vec2) {
    if (moves.size() == 2) area.gameObject().setActive(false);
  });
  ScriptedInput(eng).touchMove(10);
  EXPECT_EQ(moves.size(), 2u);
}

}  // namespace
