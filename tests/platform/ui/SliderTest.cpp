/*
 * Drives a Slider inside a bare Engine, through its setters and through UiSystem pointer events,
 * and checks the value it settles on and the notifications it sends. The fixture stores notified
 * values in fired, but only once a test has called listen, so set-up done earlier stays out of the
 * record. Pointer events act on the slider at once; no frame is run in between.
 */
#include "platform/ui/Slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"

using engine::Engine;
using engine::Slider;
using engine::UiSystem;
using engine::Vec2;

namespace {

struct SliderTest : ::testing::Test {
  Engine eng;
  Slider& slider = eng.createObject("slider").addComponent<Slider>();
  std::vector<float> fired;
  void listen() {
    slider.onValueChanged.addListener([this](float v) { fired.push_back(v); });
  }
};

struct SetCase {
  const char* name;
  float min, max, start, set;
  float expected;
  bool fires;
};

TEST_F(SliderTest, SetValueClampsIntoRangeAndFiresOnlyOnChange) {
  const SetCase cases[] = {
      {"inside", 0, 1, 0, 0.5f, 0.5f, true},
      {"above max", 0, 1, 0, 2, 1, true},
      {"below min, already there", 0, 1, 0, -3, 0, false},
      {"same value", 0, 1, 0.25f, 0.25f, 0.25f, false},
      {"wide range", -10, 10, 0, 15, 10, true},
      {"negative side", -10, 10, 0, -11, -10, true},
      {"not a number keeps value", 0, 1, 0.4f, NAN, 0.4f, false},
      {"infinity clamps", 0, 1, 0.4f, INFINITY, 1, true},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One slider serves the whole table, so the listener of the previous case has to go; left in
    // place, a single change would be recorded twice.
    slider.onValueChanged = {};
    slider.setMaxValue(c.max);
    slider.setMinValue(c.min);
    slider.setValueWithoutNotify(c.start);
    fired.clear();
    listen();
    slider.setValue(c.set);
    EXPECT_FLOAT_EQ(slider.value(), c.expected);
    if (c.fires) {
      ASSERT_EQ(fired.size(), 1u);
      EXPECT_FLOAT_EQ(fired[0], c.expected);
    } else {
      EXPECT_TRUE(fired.empty());
    }
  }
}

TEST_F(SliderTest, WithoutNotifyStillClampsButStaysQuiet) {
  listen();
  slider.setValueWithoutNotify(7);
  EXPECT_FLOAT_EQ(slider.value(), 1);
  EXPECT_TRUE(fired.empty());
}

TEST_F(SliderTest, NarrowingTheRangePullsTheValueInAndNotifies) {
  slider.setMaxValue(10);
  slider.setValue(8);
  listen();
  slider.setMaxValue(5);
  EXPECT_FLOAT_EQ(slider.value(), 5);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_FLOAT_EQ(fired[0], 5);
  slider.setMinValue(6);  // min above max: the range is still the span between them
  EXPECT_FLOAT_EQ(slider.value(), 5);
  // The span is now 5 to 6 and the value already sits on its low end, so no second notification
  // comes.
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(SliderTest, WholeNumbersRound) {
  slider.setMaxValue(10);
  slider.wholeNumbers = true;
  slider.setValue(3.6f);
  EXPECT_FLOAT_EQ(slider.value(), 4);
  EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.4f);
}

TEST_F(SliderTest, DragSetsValueFromPointerAcrossTheBar) {
  slider.rect = {100, 100, 400, 40};
  slider.setMaxValue(2);
  listen();
  auto& ui = eng.service<UiSystem>();
  // The bar runs from x 100 to 500, so x 200 gives (200 - 100) / 400 = 0.25, and a quarter of the
  // range 0 to 2 is 0.5.
  ui.pointerDown(1, {200, 120});  // a quarter along
  EXPECT_FLOAT_EQ(slider.value(), 0.5f);
  ui.pointerMove(1, {700, 120});  // dragged past the end
  EXPECT_FLOAT_EQ(slider.value(), 2);
  ui.pointerUp(1, {700, 120});
  EXPECT_EQ(fired, (std::vector<float>{0.5f, 2}));

  slider.interactable = false;
  // This is the left end, which would set 0; a value still at 2 shows that the press was ignored.
  ui.pointerDown(2, {100, 120});
  ui.pointerUp(2, {100, 120});
  EXPECT_FLOAT_EQ(slider.value(), 2);
}

}  // namespace
