/*
 * Checks when a button raises its click event, both through a direct press and through pointer
 * down and up pairs that UiSystem routes by position. A press needs an active hierarchy, an
 * enabled component and the interactable flag. A pointer click also needs both halves to land on
 * the same button. No frame is run, so clicks are expected to arrive during the calls themselves.
 */
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

using engine::Button;
using engine::Engine;
using engine::Event;
using engine::GameObject;
using engine::UiSystem;

namespace {

TEST(ButtonTest, PressesOnlyWhenActiveEnabledAndInteractable) {
  struct Case {
    const char* name;
    // Only the parent is switched off in the hidden case. The button's own active flag stays on,
    // so press has to take its ancestors into account.
    bool parentActive, enabled, interactable, expected;
  } cases[] = {
      {"all on", true, true, true, true},
      {"not interactable", true, true, false, false},
      {"parent hidden", false, true, true, false},
      {"component disabled", true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine eng;
    GameObject& parent = eng.createObject("panel");
    Button& b = eng.createObject("button", &parent.transform()).addComponent<Button>();
    int clicks = 0;
    b.onClick.addListener([&] { ++clicks; });
    parent.setActive(c.parentActive);
    b.setEnabled(c.enabled);
    b.interactable = c.interactable;
    EXPECT_EQ(b.press(), c.expected);
    EXPECT_EQ(clicks, c.expected ? 1 : 0);
  }
}

TEST(ButtonTest, AssigningAFreshClickEventDropsEarlierListeners) {
  Engine eng;
  Button& b = eng.createObject("button").addComponent<Button>();
  int old = 0, fresh = 0;
  b.onClick.addListener([&] { ++old; });
  b.onClick.addListener([&] { ++old; });
  Event<> replacement;
  replacement.addListener([&] { ++fresh; });
  // Assignment replaces the whole listener list, so the two old listeners go and the count ends at
  // 1, not 3.
  b.onClick = replacement;
  ASSERT_TRUE(b.press());
  EXPECT_EQ(old, 0);
  EXPECT_EQ(fresh, 1);
  EXPECT_EQ(b.onClick.listenerCount(), 1);
}

TEST(ButtonTest, PointerClicksWhenLiftedOverTheSameButton) {
  Engine eng;
  auto& ui = eng.service<UiSystem>();
  Button& b = eng.createObject("button").addComponent<Button>();
  b.rect = {100, 100, 200, 80};
  // The label sits on top of the button; a press on it still belongs to the button.
  auto& label = eng.createObject("label", &b.transform()).addComponent<engine::Text>();
  // The label spans x 120..220 and y 110..140. The first press hits it, while the lift at (250,
  // 150) is on the bare button, so both must resolve to the same button.
  label.rect = {120, 110, 100, 30};
  int clicks = 0;
  b.onClick.addListener([&] { ++clicks; });

  ui.pointerDown(0, {150, 120});  // on the label
  ui.pointerUp(0, {250, 150});
  EXPECT_EQ(clicks, 1);

  ui.pointerDown(0, {150, 120});  // dragged off before lifting
  ui.pointerMove(0, {600, 600});
  ui.pointerUp(0, {600, 600});
  EXPECT_EQ(clicks, 1);

  ui.pointerDown(0, {600, 600});  // pressed elsewhere, lifted over it
  ui.pointerUp(0, {150, 120});
  EXPECT_EQ(clicks, 1);
}

TEST(ButtonTest, ClickHandlerMayHideItsOwnButton) {
  Engine eng;
  auto& ui = eng.service<UiSystem>();
  Button& b = eng.createObject("button").addComponent<Button>();
  b.rect = {0, 0, 100, 100};
  int clicks = 0;
  b.onClick.addListener([&] {
    ++clicks;
    // Deactivates the object while its own event is still being raised. The second tap then finds
    // nothing to press, so the count stays at 1.
    b.gameObject().setActive(false);
  });
  ui.pointerDown(0, {50, 50});
  ui.pointerUp(0, {50, 50});
  ui.pointerDown(0, {50, 50});
  ui.pointerUp(0, {50, 50});
  EXPECT_EQ(clicks, 1);
}

}  // namespace
