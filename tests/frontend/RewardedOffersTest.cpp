// The rewarded offers of the menu: coin offers that cycle, robot packs that end for good, mode
// offers that unlock a mode, with and without an advert to watch, and across restarts.
#include <string>

#include "frontend/Kavrex_RewardedAdConfig.h"
#include "frontend/MenuFixture.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/sdk/SdkRuntime.h"
#include "services/AdStackRig.h"
#include "services/Kavrex_AdCaller.h"

using namespace engine;
using testsupport::MenuTest;

namespace {

constexpr const char* kCoinOffer = "Canvas/ShopPanel/CoinOffer500";  // 3 adverts, 500 coins
constexpr const char* kPack = "Canvas/LevelSelectionPanel/Robots/dinoPack";

// Without an advert to show, each press still counts once.
struct OffersTest : MenuTest {
  void SetUp() override {
    MenuTest::SetUp();
    eng.service<SdkRuntime>().configure(AdsBehaviour::NoFill, 7);
  }
  Kavrex_RewardedAdConfig* offer(const std::string& path) {
    GameObject* g = find(path);
    return g ? g->getComponent<Kavrex_RewardedAdConfig>() : nullptr;
  }
  int coins() { return store().getInt(progresskeys::kTotalCoins); }
};

TEST_F(OffersTest, ACoinOfferGrantsOnceAtItsTotalAndStartsAgain) {
  open();
  click("Canvas/MainMenuPanel/Shop");
  const std::pair<int, const char*> presses[] = {
      {0, "1/3"}, {0, "2/3"}, {500, "0/3"}, {500, "1/3"}};
  for (auto [wantCoins, wantLabel] : presses) {
    ASSERT_TRUE(click(kCoinOffer));
    EXPECT_EQ(text(std::string(kCoinOffer) + "/Count"), wantLabel);
    EXPECT_EQ(coins(), wantCoins);
  }
  frames(1);
  EXPECT_EQ(text("Canvas/ShopPanel/CoinsFigure/Coins"), "500");  // the shop's balance follows
  // The partial count is stored and survives a restart.
  EXPECT_EQ(store().getInt("CoinOffer500"), 1);
  open();
  click("Canvas/MainMenuPanel/Shop");
  EXPECT_EQ(text(std::string(kCoinOffer) + "/Count"), "1/3");
}

TEST_F(OffersTest, APackGrantsItsRobotAndStaysDoneAfterARestart) {
  open();
  openLevels("CarrerMode");
  Kavrex_RewardedAdConfig* pack = offer(kPack);
  ASSERT_NE(pack, nullptr);
  pack->TotalCount = 1;
  pack->rewardedDinoPack();
  EXPECT_EQ(store().getInt(progresskeys::currentGun(2)), 1);
  EXPECT_EQ(store().getInt(progresskeys::kRoboId), 2);
  EXPECT_FALSE(interactable(kPack));
  EXPECT_EQ(text(std::string(kPack) + "/Count"), "1/1");
  // At the next start the scene's total (3) is still more than the count: it is pressed on.
  store().setInt("dinoPack", 3);
  Toolkit_MainMenuManager& m = open();
  openLevels("CarrerMode");
  // The robot is owned, so its offer is hidden; shown anyway, it cannot be pressed.
  EXPECT_FALSE(active(kPack));
  m.mainMenuManager_RewardedBtn[2]->setActive(true);
  frames(1);
  EXPECT_FALSE(interactable(kPack));
  EXPECT_EQ(text(std::string(kPack) + "/Count"), "3/3");
}

TEST_F(OffersTest, AModeOfferUnlocksItsModeForGood) {
  const std::string path = modePath("DinoMode") + "/OfferSlot/UnlockDinoMode";
  open();
  click("Canvas/MainMenuPanel/Play");
  ASSERT_FALSE(interactable(modePath("DinoMode")));
  LogCapture logs;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(click(path)) << i;
  EXPECT_TRUE(logs.contains(LogLevel::Info, "ad"));
  EXPECT_EQ(store().getInt(progresskeys::modeUnlocked(2)), 1);
  EXPECT_EQ(store().getInt(progresskeys::kTotalModesUnlocked, 1), 1);  // progress untouched
  EXPECT_TRUE(interactable(modePath("DinoMode")));
  EXPECT_FALSE(active(path));
  EXPECT_FALSE(interactable(modePath("CarMode")));
  open();
  click("Canvas/MainMenuPanel/Play");
  EXPECT_TRUE(interactable(modePath("DinoMode")));
  EXPECT_FALSE(active(modePath("DinoMode") + "/OfferSlot"));
  EXPECT_TRUE(active(modePath("CarMode") + "/OfferSlot"));
}

TEST_F(OffersTest, WithoutACallerAPressCountsNothing) {
  open();
  click("Canvas/MainMenuPanel/Shop");
  eng.destroy(*find("Ads"));
  frames(1);
  ASSERT_EQ(Kavrex_AdCaller::instance, nullptr);
  LogCapture logs;
  click(kCoinOffer);
  EXPECT_EQ(text(std::string(kCoinOffer) + "/Count"), "0/3");
  EXPECT_FALSE(store().hasKey("CoinOffer500"));
  EXPECT_TRUE(logs.contains(LogLevel::Error, "Kavrex_AdCaller"));
}

TEST_F(OffersTest, AStoredCountBelowZeroStartsFromZero) {
  store().setInt("CoinOffer500", -40);
  LogCapture logs;
  open();
  click("Canvas/MainMenuPanel/Shop");
  EXPECT_EQ(text(std::string(kCoinOffer) + "/Count"), "0/3");
  EXPECT_TRUE(logs.contains(LogLevel::Warning, "CoinOffer500"));
  click(kCoinOffer);
  EXPECT_EQ(store().getInt("CoinOffer500"), 1);
}

// The menu on adverts that fill, its app-open advert out of the way.
void openMenu(AdStackRig& rig) {
  content::registerScenes(rig.eng);
  ASSERT_TRUE(rig.configured());
  rig.eng.loadSceneNow(rig.eng.sceneIndex(scenes::kMainMenu));
  rig.run(0.5f);
  if (rig.mediation().onScreen()) rig.mediation().close();
  rig.run(0.5f);
}

// With adverts that fill and a viewer who watches to the end, each advert counts one more.
TEST(OffersWithAdverts, AWatchedAdvertCountsAgainWhenItCloses) {
  AdStackRig rig;
  ASSERT_NO_FATAL_FAILURE(openMenu(rig));
  ASSERT_TRUE(rig.rewardedReady());
  Toolkit_MainMenuManager* m = Toolkit_MainMenuManager::instance;
  ASSERT_NE(m, nullptr);
  m->Shop();
  auto* offerObj = rig.eng.find(kCoinOffer);
  ASSERT_NE(offerObj, nullptr);
  auto* button = offerObj->getComponent<Button>();
  auto* label = rig.eng.find(std::string(kCoinOffer) + "/Count")->getComponent<Text>();
  auto coins = [] { return ProgressStore::current().getInt(progresskeys::kTotalCoins); };

  ASSERT_TRUE(button->press());
  EXPECT_EQ(label->text, "1/3");
  rig.run(0.5f);
  ASSERT_NE(rig.mediation().onScreen(), nullptr);
  rig.mediation().finish();
  rig.run(0.5f);
  EXPECT_EQ(label->text, "2/3");
  EXPECT_EQ(coins(), 0);
  ASSERT_TRUE(rig.rewardedReady());
  ASSERT_TRUE(button->press());  // completes at once
  EXPECT_EQ(label->text, "0/3");
  EXPECT_EQ(coins(), 500);
  rig.run(0.5f);
  ASSERT_NE(rig.mediation().onScreen(), nullptr);
  rig.mediation().finish();
  rig.run(0.5f);
  EXPECT_EQ(label->text, "1/3");
  EXPECT_EQ(coins(), 500);
}

}  // namespace

namespace {

// The wait panel's advert: ids 0 and 1 ask for an interstitial, any other id for none.
TEST(MenuInterstitial, OnlyIdsZeroAndOneAskForAnAdvert) {
  AdStackRig rig;
  ASSERT_NO_FATAL_FAILURE(openMenu(rig));
  ASSERT_TRUE(
      rig.runUntil([&] { return rig.mediation().isReady(rig.ids->Applovin_Intertial_adUnitId); }));
  Toolkit_MainMenuManager* m = Toolkit_MainMenuManager::instance;
  ASSERT_NE(m, nullptr);
  for (int id : {2, -1, 0}) {
    SCOPED_TRACE(id);
    m->Show_Intertial_Ad(id);
    rig.run(1.5f);
    const auto* shown = rig.mediation().onScreen();
    if (id == 0) {
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->format, AdFormat::Interstitial);
    } else {
      EXPECT_EQ(shown, nullptr);
    }
  }
}

}  // namespace
