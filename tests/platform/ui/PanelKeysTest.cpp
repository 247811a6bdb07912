// Keys on panels: the top panel alone hears them, one press is handled once, the focus moves
// among the buttons that can be pressed, and the mouse is captured only on the game's own view.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/PanelKeys.h"
#include "platform/ui/UiSystem.h"

using namespace engine;

namespace {

struct PanelKeysTest : ::testing::Test {
  Engine eng;
  UiSystem& ui = eng.service<UiSystem>();
  GameObject* hud = nullptr;
  GameObject* pause = nullptr;
  Button *pauseButton = nullptr, *resume = nullptr, *restart = nullptr, *home = nullptr;
  int resumes = 0, restarts = 0, homes = 0;

  Button& button(GameObject& parent, const char* name, int& count) {
    GameObject& g = eng.createObject(name, &parent.transform());
    auto& b = g.addComponent<Button>();
    b.onClick.addListener([&count] { ++count; });
    return b;
  }
  void SetUp() override {
    // The pause panel comes first, so it hears its keys before the view under it does.
    pause = &eng.createObject("PausePanel");
    resume = &button(*pause, "Resume", resumes);
    resume->onClick.addListener([this] { pause->setActive(false); });
    restart = &button(*pause, "Restart", restarts);
    home = &button(*pause, "Home", homes);
    auto& pk = pause->addComponent<PanelKeys>();
    pk.main = resume;
    pk.back = resume;
    eng.frame(1.f / 60);  // started first, so it runs first every frame
    pause->setActive(false);
    hud = &eng.createObject("Hud");
    GameObject& pb = eng.createObject("Pause", &hud->transform());
    pauseButton = &pb.addComponent<Button>();
    pauseButton->onClick.addListener([this] { pause->setActive(true); });
    auto& hk = hud->addComponent<PanelKeys>();
    hk.back = pauseButton;
    hk.keys.push_back({key::P, pauseButton});
    hk.locksPointer = true;
    eng.frame(1.f / 60);
  }
  void tap(int code) {
    eng.input().setKey(code, true);
    eng.frame(1.f / 60);
    eng.input().setKey(code, false);
    eng.frame(1.f / 60);
  }
};

TEST_F(PanelKeysTest, EscapeClosesOnlyTheTopPanel) {
  EXPECT_TRUE(ui.pointerLocked());
  tap(key::Escape);
  EXPECT_TRUE(pause->activeSelf());
  EXPECT_FALSE(ui.pointerLocked());  // the cursor is free on the panel
  // The same press that closes the pause panel must not reach the view under it and pause again.
  tap(key::Escape);
  EXPECT_FALSE(pause->activeSelf());
  EXPECT_EQ(resumes, 1);
  EXPECT_TRUE(ui.pointerLocked());
  tap(key::P);
  EXPECT_TRUE(pause->activeSelf());
}

TEST_F(PanelKeysTest, APressThatOpensTheViewDoesNotAlsoReachIt) {
  // An objective over the view: Escape closes it and shows the view in the same frame; the view
  // must not take that press as its own and pause at once.
  hud->setActive(false);
  GameObject& objective = eng.createObject("Objective");
  int oks = 0;
  Button& ok = button(objective, "OK", oks);
  ok.onClick.addListener([&] {
    objective.setActive(false);
    hud->setActive(true);
  });
  objective.addComponent<PanelKeys>().back = &ok;
  eng.frame(1.f / 60);
  tap(key::Escape);
  EXPECT_EQ(oks, 1);
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_FALSE(pause->activeSelf());
}

TEST_F(PanelKeysTest, EnterPressesTheFocusedButtonAndTheFocusSkipsWhatCannotBePressed) {
  tap(key::Escape);
  auto* keys = pause->getComponent<PanelKeys>();
  EXPECT_EQ(keys->focused(), resume);
  EXPECT_TRUE(resume->focused());
  restart->interactable = false;
  tap(key::Tab);
  EXPECT_EQ(keys->focused(), home);
  tap(key::UpArrow);
  EXPECT_EQ(keys->focused(), resume);
  tap(key::UpArrow);  // round to the last one
  EXPECT_EQ(keys->focused(), home);
  tap(key::Return);
  EXPECT_EQ(homes, 1);
  EXPECT_EQ(restarts, 0);
  // Shown again, the focus starts on the main button.
  pause->setActive(false);
  pause->setActive(true);
  EXPECT_EQ(keys->focused(), resume);
}

TEST_F(PanelKeysTest, TheViewsArrowsWalkAndHoverLightsAButton) {
  // On the game's own view the arrows are the walking keys; the focus stays.
  GameObject& g = eng.createObject("Fire", &hud->transform());
  auto& fire = g.addComponent<Button>();
  fire.rect = {1000, 500, 100, 100};
  hud->getComponent<PanelKeys>()->main = fire;
  tap(key::RightArrow);
  EXPECT_EQ(hud->getComponent<PanelKeys>()->focused(), &fire);
  ui.pointerHover({1050, 550});
  EXPECT_TRUE(fire.hovered());
  ui.pointerHover({10, 10});
  EXPECT_FALSE(fire.hovered());
}

}  // namespace
