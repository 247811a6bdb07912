// The robot chooser beside the stand: buying with enough and too few coins, choosing, the
// arrows, the packs and unlock-all, and stored values a hand edit put out of range.
#include <string>

#include "frontend/MenuFixture.h"

using namespace engine;
using testsupport::MenuTest;

namespace {

// Ends in a slash so that a control's name can be added straight to it.
constexpr const char* kRobots = "Canvas/LevelSelectionPanel/Robots/";

struct RobotShopTest : MenuTest {
  // Works only after open(), which builds the scene that sets the instance.
  Toolkit_MainMenuManager& menu() { return *Toolkit_MainMenuManager::instance; }
  // Gives the index of the robot on the stand only if exactly one is active. None or several give
  // -2, which no case expects, so two robots shown at once fail the check too.
  int shownRobot() {
    int shown = -1, count = 0;
    for (size_t i = 0; i < menu().mainMenuManager_Guns.size(); ++i)
      if (menu().mainMenuManager_Guns[i]->activeSelf()) {
        shown = static_cast<int>(i);
        ++count;
      }
    return count == 1 ? shown : -2;
  }
  int coins() { return store().getInt(progresskeys::kTotalCoins); }
};

// Nothing about robots is stored beforehand, so the ownership of robot 0 must come from opening
// the menu. As the first in the list it has no Left arrow, and as an owned one it offers Select in
// place of Buy.
TEST_F(RobotShopTest, AFreshStoreOwnsAndShowsRobotZero) {
  open();
  EXPECT_EQ(store().getInt(progresskeys::currentGun(0)), 1);
  EXPECT_EQ(shownRobot(), 0);
  openLevels("CarrerMode");
  EXPECT_FALSE(active(std::string(kRobots) + "Left"));
  EXPECT_TRUE(active(std::string(kRobots) + "Right"));
  EXPECT_TRUE(active(std::string(kRobots) + "Select"));
  EXPECT_FALSE(active(std::string(kRobots) + "Buy"));
}

// The rows sit on both sides of the price: 3000 coins buy and leave 0, 2999 buy nothing and stay
// 2999. A refused purchase must leave the balance, the ownership and the chosen robot alone.
TEST_F(RobotShopTest, BuyingTakesThePriceOnlyWhenTheCoinsCoverIt) {
  struct Case {
    const char* what;
    int coins;
    bool bought;
    int coinsAfter;
  };
  // Robot 1 costs 3000.
  const Case cases[] = {
      {"more than the price", 5000, true, 2000}, {"exactly the price", 3000, true, 0},
      {"one coin short", 2999, false, 2999},     {"no coins", 0, false, 0},
      {"a negative balance", -50, false, -50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a new store the robot bought in the first row would still be owned in the next, and
    // its Buy button would be hidden.
    ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
    store().setInt(progresskeys::kTotalCoins, c.coins);
    open();
    openLevels("CarrerMode");
    // One step from robot 0, where a new store starts, to robot 1.
    ASSERT_TRUE(click(std::string(kRobots) + "Right"));
    EXPECT_EQ(text(std::string(kRobots) + "Price"), "BUY :3000Coins");
    // The press goes through even when the coins are short; the refusal is the popup, not a
    // disabled button.
    ASSERT_TRUE(click(std::string(kRobots) + "Buy"));
    EXPECT_EQ(coins(), c.coinsAfter);
    EXPECT_EQ(text("Canvas/LevelSelectionPanel/CoinsFigure/Coins"), std::to_string(c.coinsAfter));
    EXPECT_EQ(store().getInt(progresskeys::currentGun(1)), c.bought ? 1 : 0);
    // Buying also makes the robot the chosen one. After a refusal the key still reads 0.
    EXPECT_EQ(store().getInt(progresskeys::kRoboId), c.bought ? 1 : 0);
    EXPECT_EQ(active("Canvas/InsufficentCoinsPopup"), !c.bought);
    EXPECT_TRUE(active("Canvas/LevelSelectionPanel"));
    // Owned: select shown, price and the robot's offer hidden; not: the other way round.
    EXPECT_EQ(active(std::string(kRobots) + "Select"), c.bought);
    EXPECT_EQ(active(std::string(kRobots) + "Buy"), !c.bought);
    EXPECT_EQ(active(std::string(kRobots) + "Price"), !c.bought);
    EXPECT_EQ(active(std::string(kRobots) + "DINOPACK2"), !c.bought);
    if (!c.bought) {
      ASSERT_TRUE(click("Canvas/InsufficentCoinsPopup/OK"));
      EXPECT_FALSE(active("Canvas/InsufficentCoinsPopup"));
    }
  }
}

TEST_F(RobotShopTest, SelectingARobotStoresItForPlay) {
  // Only robot 2 is given, so the two steps to the right pass robot 1, which is not owned:
  // browsing does not depend on ownership.
  store().setInt(progresskeys::currentGun(2), 1);
  open();
  openLevels("CarrerMode");
  click(std::string(kRobots) + "Right");
  click(std::string(kRobots) + "Right");
  EXPECT_EQ(shownRobot(), 2);
  EXPECT_FALSE(active(std::string(kRobots) + "Right"));  // the last robot
  EXPECT_TRUE(active(std::string(kRobots) + "Left"));
  EXPECT_FALSE(active(std::string(kRobots) + "dinoPack"));  // owned: no offer
  ASSERT_TRUE(click(std::string(kRobots) + "Select"));
  // Select writes the same index under two keys, and both must agree.
  EXPECT_EQ(store().getInt(progresskeys::kRoboId), 2);
  EXPECT_EQ(store().getInt(progresskeys::kSelectedGun), 2);
  // The next visit starts on the stored robot.
  open();
  EXPECT_EQ(shownRobot(), 2);
}

// A stored index is brought to the nearest end of the list for display: 7 and 1 << 30 become 2,
// and -1 becomes 0.
TEST_F(RobotShopTest, AStoredRobotOutOfRangeShowsOneThatExists) {
  struct Case {
    int stored, shown;
  };
  for (Case c : {Case{2, 2}, Case{7, 2}, Case{-1, 0}, Case{1 << 30, 2}}) {
    SCOPED_TRACE(c.stored);
    ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
    store().setInt(progresskeys::kRoboId, c.stored);
    // The capture has to exist before open(), because the warning is expected while the menu
    // starts.
    LogCapture logs;
    Toolkit_MainMenuManager& m = open();
    EXPECT_EQ(shownRobot(), c.shown);
    EXPECT_EQ(m.mainMenuManager_SelectedGun, c.shown);
    // The warning is due exactly when the index had to be changed, so the valid 2 must pass
    // without one.
    EXPECT_EQ(logs.contains(LogLevel::Warning, "RoboId"), c.stored != c.shown);
    EXPECT_EQ(store().getInt(progresskeys::kRoboId), c.stored);  // left as it was
    // The arrows still keep to the list.
    m.Left_Right(true);
    EXPECT_LE(m.mainMenuManager_SelectedGun, 2);
  }
}

// Each pack gives its robot, makes it the chosen one and puts it on the stand, with no coins
// involved. The second pack is called after the first to show that the choice moves from robot 2
// to robot 1.
TEST_F(RobotShopTest, PacksAndUnlockAllGrantRobotsAtOnce) {
  Toolkit_MainMenuManager& m = open();
  openLevels("CarrerMode");
  m.DinoPackShop();
  EXPECT_EQ(store().getInt(progresskeys::currentGun(2)), 1);
  EXPECT_EQ(store().getInt(progresskeys::kRoboId), 2);
  EXPECT_EQ(shownRobot(), 2);
  EXPECT_TRUE(active(std::string(kRobots) + "Left"));
  m.DinoPack2Shop();
  EXPECT_EQ(store().getInt(progresskeys::currentGun(1)), 1);
  EXPECT_EQ(store().getInt(progresskeys::kRoboId), 1);
  EXPECT_EQ(shownRobot(), 1);

  ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
  // The scene is built again on the new store, so the menu is fetched anew and robot 1 is for sale
  // once more.
  Toolkit_MainMenuManager& again = open();
  openLevels("CarrerMode");
  click(std::string(kRobots) + "Right");
  ASSERT_TRUE(active(std::string(kRobots) + "Buy"));
  // Called while an unowned robot is on show, so that the change from Buy to Select can be seen
  // without leaving the panel.
  again.UnlockEveryThing();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(store().getInt(progresskeys::currentGun(i)), 1) << i;
  EXPECT_EQ(store().getInt(progresskeys::kRemoveAds), 1);
  EXPECT_TRUE(active(std::string(kRobots) + "Select"));  // the owned look at once
  EXPECT_FALSE(active(std::string(kRobots) + "Buy"));
}

TEST_F(RobotShopTest, CoinRewardsAddAndAnimate) {
  store().setInt(progresskeys::kTotalCoins, 40);
  Toolkit_MainMenuManager& m = open();
  m.MainMenuReward();
  EXPECT_EQ(coins(), 140);
  EXPECT_EQ(text("Canvas/MainMenuPanel/CoinsFigure/Coins"), "140");
  // The blast shows at once and the coin animation only later: it is up by 0.8 s, and both are
  // gone by 1.8 s.
  EXPECT_TRUE(active("Canvas/CoinBlast"));
  EXPECT_FALSE(active("Canvas/CoinAnimation"));
  seconds(0.8f);
  EXPECT_TRUE(active("Canvas/CoinAnimation"));
  seconds(1.f);
  EXPECT_FALSE(active("Canvas/CoinAnimation"));
  EXPECT_FALSE(active("Canvas/CoinBlast"));
  m.RobotSelectionReward();
  // This reward adds 1000 to the 140 left by the first one.
  EXPECT_EQ(coins(), 1140);
  // Held at the limit rather than wrapping round.
  store().setInt(progresskeys::kTotalCoins, INT32_MAX - 10);
  m.AdCoins(1000);
  // Only 10 more would fit, so adding 1000 must stop at the largest 32-bit value.
  EXPECT_EQ(coins(), INT32_MAX);
}

}  // namespace
