/*
 * Covers a dropdown's value rules and its pointer-driven list. Setting a value clamps it to the
 * options, updates the caption and notifies listeners only on a real change. The last test opens
 * the list by clicks and checks that it takes input ahead of whatever lies beneath.
 */
#include "platform/ui/Dropdown.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

using engine::Button;
using engine::Dropdown;
using engine::Engine;
using engine::Text;
using engine::UiSystem;

namespace {

struct UiDropdownTest : ::testing::Test {
  // Must be declared before dd, whose initialiser creates its object through this engine.
  Engine eng;
  Dropdown& dd = eng.createObject("dropdown").addComponent<Dropdown>();
  std::vector<int> fired;
  void SetUp() override {
    dd.options = {"Disabled", "EEA", "Not EEA"};
    dd.rect = {100, 100, 200, 40};
    dd.onValueChanged.addListener([this](int v) { fired.push_back(v); });
  }
};

TEST_F(UiDropdownTest, ValueStaysAmongTheOptionsAndFiresOnChange) {
  struct Case {
    int set, expected;
    // The cases share one dropdown, so each starts from the value the last one left. With three
    // options 7 becomes 2 and -4 becomes 0; the final 0 is no change and stays silent.
    bool fires;
  } cases[] = {{1, 1, true}, {1, 1, false}, {7, 2, true}, {-4, 0, true}, {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    fired.clear();
    dd.setValue(c.set);
    EXPECT_EQ(dd.value(), c.expected);
    EXPECT_EQ(fired, c.fires ? std::vector<int>{c.expected} : std::vector<int>{});
  }
  dd.setValueWithoutNotify(2);
  EXPECT_EQ(dd.value(), 2);
  EXPECT_EQ(dd.selectedText(), "Not EEA");
}

TEST_F(UiDropdownTest, WithoutOptionsAValueIsIgnored) {
  // With nothing to clamp to, the value remains at its initial 0 and no event fires.
  dd.options.clear();
  dd.setValue(1);
  EXPECT_EQ(dd.value(), 0);
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(dd.selectedText(), "");
}

TEST_F(UiDropdownTest, CaptionFollowsTheChoice) {
  Text& caption = eng.createObject("caption", &dd.transform()).addComponent<Text>();
  dd.captionText = &caption;
  dd.setValue(1);
  EXPECT_EQ(caption.text, "EEA");
}

TEST_F(UiDropdownTest, ClickOpensTheListAndARowChoosesIt) {
  auto& ui = eng.service<UiSystem>();
  // A button where the list opens must not take the clicks meant for the list.
  Button& under = eng.createObject("under").addComponent<Button>();
  // Spans y 140..340, beneath all three 40-high rows, which run from 140 to 260.
  under.rect = {100, 140, 200, 200};
  int underClicks = 0;
  under.onClick.addListener([&] { ++underClicks; });

  auto click = [&](float x, float y) {
    ui.pointerDown(0, {x, y});
    ui.pointerUp(0, {x, y});
  };
  click(150, 120);
  ASSERT_TRUE(dd.expanded());
  click(150, 225);  // third row: y 220..260
  EXPECT_FALSE(dd.expanded());
  EXPECT_EQ(dd.value(), 2);
  EXPECT_EQ(fired, std::vector<int>{2});

  click(150, 120);
  ASSERT_TRUE(dd.expanded());
  click(900, 600);  // outside: closes, chooses nothing
  EXPECT_FALSE(dd.expanded());
  EXPECT_EQ(dd.value(), 2);
  EXPECT_EQ(underClicks, 0);
  // This point is inside the lower button, so the same click that the open list would have
  // absorbed now counts.
  click(150, 300);  // list closed: the button beneath gets it now
  EXPECT_EQ(underClicks, 1);
}

}  // namespace
