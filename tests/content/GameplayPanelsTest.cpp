// The gameplay scene's win and fail moments and its HUD as built for play: the world stays
// drawn from the win through the complete panel, the camera shows the robot, the coins count up
// to what was paid, the fail panel says why, and the keys work the panels.
#include <gtest/gtest.h>

#include <string>

#include "content/CountUp.h"
#include "content/PowerUpHint.h"
#include "content/WinCamera.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "platform/core/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/PanelKeys.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "player/Kavrex_GameManger.h"
#include "support/GameplayStart.h"

using namespace engine;

namespace {

struct GameplayPanelsTest : testsupport::LevelOneTest {
  Text* text(const char* path) {
    GameObject* g = eng.find(path);
    return g ? g->getComponent<Text>() : nullptr;
  }
  bool active(const char* path) {
    GameObject* g = eng.find(path);
    return g && g->activeInHierarchy();
  }
};

TEST_F(GameplayPanelsTest, TheWorldStaysDrawnFromTheWinToTheCompletePanel) {
  startPlay();
  Kavrex_GameManger* p = Kavrex_GameManger::instance;
  ASSERT_NE(p, nullptr);
  const Vec3 robot = p->playerComponent.player->position();
  p->AddScore(500);  // level 1's target
  bool everDark = false;
  for (int i = 0; i < 300 && !active("Canvas/CompletePanel"); ++i) {
    frames(1);
    if (!Camera::main(eng)) everDark = true;
  }
  ASSERT_TRUE(active("Canvas/CompletePanel"));
  EXPECT_FALSE(everDark);
  frames(30);
  const Camera* cam = Camera::main(eng);
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->gameObject().name, "WinCamera");
  // It looks at the robot from a few metres away.
  const Vec3 to = robot - cam->transform().position();
  EXPECT_GT(to.length(), 4);
  EXPECT_LT(to.length(), 10);
  EXPECT_GT(dot(to.normalized(), cam->transform().forward()), 0.9f);

  // The coins count up on real time (the game is stopped) to exactly what was paid.
  Text* paid = text("Canvas/CompletePanel/Coins");
  Text* counted = text("Canvas/CompletePanel/CoinsCounted");
  ASSERT_TRUE(paid && counted);
  EXPECT_EQ(paid->text, "500");
  EXPECT_NE(counted->text, "+500");
  frames(120);
  EXPECT_EQ(counted->text, "+500");
  EXPECT_EQ(ProgressStore::current().getInt(progresskeys::kTotalCoins), 500);
}

TEST_F(GameplayPanelsTest, TheFailPanelSaysWhy) {
  startPlay();
  Toolkit_GameplayManager::Instance->LevelFail();
  frames(1);
  Text* reason = text("Canvas/FailPanel/Reason");
  ASSERT_NE(reason, nullptr);
  EXPECT_EQ(reason->text, "DESTROYED\nThe robot's health ran out.");
  for (auto [form, words] : {std::pair{2, "car"}, std::pair{4, "bike"}, std::pair{3, "dinosaur"}})
    EXPECT_NE(Toolkit_GameplayManager::failReason(form).find(words), std::string::npos) << form;
}

TEST_F(GameplayPanelsTest, TheMouseIsCapturedOnlyWhilePlaying) {
  auto& ui = eng.service<UiSystem>();
  frames(2);
  EXPECT_FALSE(ui.pointerLocked());  // the objective panel
  startPlay();
  ASSERT_NE(ui.topPanel(), nullptr);
  EXPECT_EQ(ui.topPanel()->gameObject().name, "GamePlayBtnPanel");
  EXPECT_TRUE(ui.pointerLocked());
  Toolkit_GameplayManager::Instance->Pause();
  frames(1);
  EXPECT_FALSE(ui.pointerLocked());
  Toolkit_GameplayManager::Instance->Resume();
  frames(1);
  EXPECT_TRUE(ui.pointerLocked());
}

TEST_F(GameplayPanelsTest, ThePowerUpLocksSayWhatTheyAre) {
  startPlay();
  EXPECT_FALSE(active("Canvas/PowerUps/Hint0"));
  auto& ui = eng.service<UiSystem>();
  GameObject* slot = eng.find("Canvas/PowerUps/PowerUp0");
  ASSERT_NE(slot, nullptr);
  const Rect r = ui.screenRect(*slot->getComponent<Widget>());
  // A touch shows the hint for a moment.
  ui.pointerDown(1, r.center());
  ui.pointerUp(1, r.center());
  frames(1);
  EXPECT_TRUE(active("Canvas/PowerUps/Hint0"));
  EXPECT_EQ(text("Canvas/PowerUps/Hint0/Text")->text,
            "Power-up 1: locked, 0% open. Clear levels to open it.");
  frames(static_cast<int>(content::PowerUpHint::kTouchSeconds * 60) + 2);
  EXPECT_FALSE(active("Canvas/PowerUps/Hint0"));
  EXPECT_EQ(content::PowerUpHint::describe("Power-up 2", 0.5f, true),
            "Power-up 2: locked, 50% open. Clear levels to open it.");
  EXPECT_EQ(content::PowerUpHint::describe("Power-up 2", 0, true), "Power-up 2: open");
}

TEST(CountUpTest, EasesUpAndLandsOnTheValue) {
  EXPECT_EQ(content::CountUp::valueAt(500, 0, 1.5f), 0);
  const long long half = content::CountUp::valueAt(500, 0.75f, 1.5f);
  EXPECT_GT(half, 250);  // eased out: fast first
  EXPECT_LT(half, 500);
  EXPECT_EQ(content::CountUp::valueAt(500, 1.5f, 1.5f), 500);
  EXPECT_EQ(content::CountUp::valueAt(500, 9, 1.5f), 500);
  EXPECT_EQ(content::CountUp::valueAt(7, 0.1f, 0), 7);
}

}  // namespace
