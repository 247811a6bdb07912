/*
 * Checks the player component apart from its guns: start-up, switching between forms, score and
 * winning, and the advert hooks. A base fixture supplies an engine and an in-memory store; one
 * derived fixture adds the objects a score gain or a win touches, the other a waiting panel and,
 * on request, the advert stack. Time passes only when a test runs frames, so delays are checked by
 * looking just before and just after they are due. Optional parts such as the gameplay manager and
 * the advert stack are left out in some tests to check what the player does without them.
 */
#include "player/Kavrex_GameManger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "combat/Kavrex_SimplePool.h"
#include "gameplay/Kavrex_lLevelManager.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/KeyValueBackend.h"
#include "platform/ui/Text.h"
#include "progress/ProgressStore.h"
#include "content/AdStack.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/sdk/SdkRuntime.h"
#include "services/AdManager.h"
#include "services/Ids.h"
#include "services/OstrelAdManager.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;

ProgressStore& store() {
  return ProgressStore::current();
}

class GameMangerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
  }
  void TearDown() override { log::setQuiet(false); }

  Kavrex_GameManger& makePlayer() {
    GameObject& p = eng.createObject("Player");
    return p.addComponent<Kavrex_GameManger>();
  }
  GameObject& shown(const std::string& name) { return eng.createObject(name); }
  // Runs whole frames of 1/60 s. Adding 0.5 rounds to the nearest frame, so a product that lands
  // just under a whole number does not lose one: 0.15 s is 9 frames, 1.4 s is 84.
  void seconds(float s) {
    for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i) eng.frame(kFrame);
  }

  Engine eng;
};

// The robot id has to be stored before the player is made, because it is read at start-up. The
// static instance is checked a frame after the destroy, once that has gone through.
TEST_F(GameMangerTest, StartUpPublishesThePlayerAndReadsTheRobot) {
  store().setInt("RoboId", 2);
  Kavrex_GameManger& p = makePlayer();
  EXPECT_EQ(Kavrex_GameManger::instance, &p);
  EXPECT_EQ(p.RoboId, 2);
  EXPECT_EQ(static_cast<int>(p.Controler), 0);  // no form until one is set
  eng.destroy(p.gameObject());
  eng.frame(kFrame);
  EXPECT_EQ(Kavrex_GameManger::instance, nullptr);
}

TEST_F(GameMangerTest, CheckControlerSetsTheFormVariables) {
  struct Case {
    int id;
    int form;
    bool aim;
    int vehicleId;
  };
  // Starting from a bike (form 4, VehicleId 1) with the aim stance on. 0 and 5 change nothing;
  // the dinosaur keeps the last vehicle id.
  for (Case c :
       {Case{1, 1, true, 1}, Case{2, 2, false, 0}, Case{3, 3, false, 1}, Case{4, 4, false, 1},
        Case{0, 4, true, 1}, Case{5, 4, true, 1}, Case{-1, 4, true, 1}}) {
    Kavrex_GameManger& p = makePlayer();
    p.Controler = Controler::bike;
    p.carComponent.VehicleId = 1;
    p.aim = true;
    p.CheckControler(c.id);
    EXPECT_EQ(static_cast<int>(p.Controler), c.form) << c.id;
    EXPECT_EQ(p.aim, c.aim) << c.id;
    EXPECT_EQ(p.carComponent.VehicleId, c.vehicleId) << c.id;
  }
}

// The bike sets the vehicle id to 1, the dinosaur leaves it there, and the car puts it back to 0.
// The id alone therefore does not tell whether the player is in a vehicle.
TEST_F(GameMangerTest, CheckControlerTwoFromTheBikeResetsTheVehicle) {
  Kavrex_GameManger& p = makePlayer();
  p.CheckControler(4);
  p.CheckControler(3);
  EXPECT_EQ(p.carComponent.VehicleId, 1);
  p.CheckControler(2);
  EXPECT_EQ(p.carComponent.VehicleId, 0);
}

// The player with what a score gain touches, and a gameplay manager whose level manager holds
// the target.
class GameMangerScoreTest : public GameMangerTest {
 protected:
  // The cutscene starts hidden and everything the win should hide starts shown, so winShown cannot
  // hold before a win. The coin effect gets an unusual place and rotation so that its copy can be
  // checked against them.
  void SetUp() override {
    GameMangerTest::SetUp();
    player = &makePlayer();
    GameEssentials& ge = player->gameEssentials;
    ge.ScoreTxt = &shown("Score").addComponent<Text>();
    GameObject& coin = shown("CoinPart");
    coin.transform().setPosition({3, 4, 5});
    coin.transform().setEulerAngles({0, 90, 0});
    ge.coinPart = &coin;
    ge.LevelWinCutscene = &eng.createObject("WinCutscene");
    ge.LevelWinCutscene->setActive(false);
    player->PublicCarControls = &shown("PublicCarControls");
    player->PLayerCarControls = &shown("PlayerCarControls");
    player->playerComponent.playerCamera = &shown("PlayerCam");
    player->carComponent.carCamera = &shown("CarCam");
    player->bikeComponent.bikeCamera = &shown("BikeCam");
    player->dinoComponent.dinoCamera = &shown("DinoCam");
    player->radarCanvas = &shown("RadarCanvas");
  }

  // Called only by tests that need a target. The order of calls matters: score gained before it is
  // counted against no level, and the player's total carries on afterwards.
  void addManager(int target) {
    GameObject& m = eng.createObject("GameplayManager");
    gm = &m.addComponent<Toolkit_GameplayManager>();
    gm->gameplayManager_GamePlayBtnPanel = &shown("GamePlayBtns");
    GameObject& lvl = eng.createObject("Level");
    lvl.setActive(false);
    auto& lm = lvl.addComponent<Kavrex_lLevelManager>();
    lm.totalScore = target;
    gm->levelmanager = &lm;
  }

  // The win's marks: flag set, win cutscene up, buttons, vehicle controls, cameras and radar down.
  bool winShown() const {
    const Kavrex_GameManger& p = *player;
    return p.gameEssentials.gameWin && p.gameEssentials.LevelWinCutscene->activeSelf() &&
           !gm->gameplayManager_GamePlayBtnPanel->activeSelf() &&
           !p.PublicCarControls->activeSelf() && !p.PLayerCarControls->activeSelf() &&
           !p.playerComponent.playerCamera->activeSelf() &&
           !p.carComponent.carCamera->activeSelf() && !p.bikeComponent.bikeCamera->activeSelf() &&
           !p.dinoComponent.dinoCamera->activeSelf() && !p.radarCanvas->activeSelf();
  }
  // Undoes the visible win but leaves the score alone, so the next gain starts above the target
  // and has to bring the win about by itself.
  void resetWinObjects() {
    for (auto* r : {&gm->gameplayManager_GamePlayBtnPanel, &player->PublicCarControls,
                    &player->PLayerCarControls, &player->playerComponent.playerCamera,
                    &player->carComponent.carCamera, &player->bikeComponent.bikeCamera,
                    &player->dinoComponent.dinoCamera, &player->radarCanvas})
      (*r)->setActive(true);
    player->gameEssentials.LevelWinCutscene->setActive(false);
    player->gameEssentials.gameWin = false;
  }

  Kavrex_GameManger* player = nullptr;
  Toolkit_GameplayManager* gm = nullptr;
};

// The 3500 is only for display: 4000 is past it and still does not win, since a win needs a level
// manager. A gameplay manager whose levelmanager is null counts as having none. The total keeps
// adding up, 4000 + 5 = 4005.
TEST_F(GameMangerScoreTest, WithoutALevelManagerTheTargetShownIs3500AndNothingWins) {
  player->AddScore(4000);
  EXPECT_EQ(player->gameEssentials.ScoreTxt->text, "4000/3500");
  EXPECT_FALSE(player->gameEssentials.gameWin);
  addManager(100);
  gm->levelmanager = nullptr;  // a gameplay manager before levelStart
  player->AddScore(5);
  EXPECT_EQ(player->gameEssentials.ScoreTxt->text, "4005/3500");
  EXPECT_FALSE(player->gameEssentials.gameWin);
  EXPECT_FALSE(player->gameEssentials.LevelWinCutscene->activeSelf());
}

// The target itself is enough: 60 of 100 does nothing, 60 + 40 = 100 wins. At 110 the win runs
// again in full, even after its flag and objects were reset.
TEST_F(GameMangerScoreTest, ReachingExactlyTheTargetWinsAndLaterGainsRepeatTheWin) {
  addManager(100);
  player->AddScore(60);
  EXPECT_EQ(player->gameEssentials.ScoreTxt->text, "60/100");
  EXPECT_FALSE(player->gameEssentials.gameWin);
  EXPECT_FALSE(player->gameEssentials.LevelWinCutscene->activeSelf());
  player->AddScore(40);
  EXPECT_EQ(player->gameEssentials.ScoreTxt->text, "100/100");
  EXPECT_TRUE(winShown());
  resetWinObjects();
  player->AddScore(10);
  EXPECT_EQ(player->gameEssentials.currentScore, 110);
  EXPECT_TRUE(winShown());
}

TEST_F(GameMangerScoreTest, EachGainShowsACoinEffectThatGoesBackAfterOneAndAHalfSeconds) {
  player->AddScore(5);
  GameObject& coin = *player->gameEssentials.coinPart;
  ASSERT_NE(Kavrex_SimplePool::find(coin), nullptr);
  // The copy sits where the effect does, turned as it is.
  GameObject* copy = nullptr;
  // The copy is recognised by its PoolMember component, as the pool hands out no reference to it
  // here.
  for (Transform* r : eng.roots())
    if (r->gameObject().getComponent<Kavrex_SimplePool::PoolMember>()) copy = &r->gameObject();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->activeSelf());
  EXPECT_TRUE(approx(copy->transform().position(), Vec3{3, 4, 5}));
  EXPECT_TRUE(approx(copy->transform().rotation(), Quat::euler(0, 90, 0)));
  // The two waits lie on either side of the 1.5 s: 84 frames are 1.4 s, and 12 more make 1.6 s.
  seconds(1.4f);
  EXPECT_TRUE(copy->activeSelf());
  seconds(0.2f);
  EXPECT_FALSE(copy->activeSelf());
}

class GameMangerAdvertTest : public GameMangerTest {
 protected:
  void SetUp() override {
    GameMangerTest::SetUp();
    player = &makePlayer();
    GameObject& panel = eng.createObject("AdWait");
    panel.setActive(false);
    player->AdWAitPanel = &panel;
  }
  // The whole advert stack on the stand-ins, every load filling, up and loaded.
  void addAds() {
    // This flag is static and outlives the engine of an earlier test, so it is cleared before the
    // stack is built. Loading takes frames, hence the wait of at most 600, about 10 s, for all
    // three formats.
    OstrelAdManager::_isInitialized = false;
    mediation().setFillRate(1.f);
    ads = &content::ensureAdStack(eng);
    ids = ads->OstrelAdManager->Ids.get();
    for (int i = 0; i < 600 && !interstitialReady(); ++i) eng.frame(kFrame);
    ASSERT_TRUE(interstitialReady());
  }
  MediationSdk& mediation() { return eng.service<SdkRuntime>().mediation(); }
  bool interstitialReady() {
    return ids && mediation().isReady(ids->Applovin_Intertial_adUnitId) &&
           mediation().isReady(ids->Applovin_Rewarded_adUnitId) &&
           mediation().isReady(ids->AppOpen_adUnitId);
  }
  bool viewShown(AdFormat f) {
    const MediationSdk::View* v = mediation().view(f);
    return v && v->shown;
  }
  bool panelShown() const { return player->AdWAitPanel->activeSelf(); }

  Kavrex_GameManger* player = nullptr;
  AdManager* ads = nullptr;
  Ids* ids = nullptr;
};

// The panel comes up between 0.15 and 0.25 s and goes down between 1.15 and 1.25 s, and the advert
// is asked for only then. Ids 0 and 1 ask for the interstitial, and 1 also leaves the MREC
// showing. Other ids run the same wait and panel but show nothing.
TEST_F(GameMangerAdvertTest, InterstitialWaitsWithThePanelAndAsksOnlyForIdsZeroAndOne) {
  struct Case {
    int id;
    int mrec;
    int interstitial;
  };
  addAds();
  for (Case c : {Case{0, 0, 1}, Case{1, 1, 1}, Case{2, 0, 0}, Case{-1, 0, 0}}) {
    LogCapture logs;
    const int shown = mediation().showCount(AdFormat::Interstitial);
    player->Show_Intertial_Ad(c.id);
    seconds(0.15f);
    EXPECT_FALSE(panelShown()) << c.id;
    seconds(0.1f);
    EXPECT_TRUE(panelShown()) << c.id;
    seconds(0.9f);
    EXPECT_TRUE(panelShown()) << c.id;
    EXPECT_EQ(mediation().showCount(AdFormat::Interstitial), shown) << c.id;
    seconds(0.1f);
    EXPECT_FALSE(panelShown()) << c.id;
    EXPECT_EQ(viewShown(AdFormat::MRec), c.mrec == 1) << c.id;
    EXPECT_EQ(mediation().showCount(AdFormat::Interstitial) - shown, c.interstitial) << c.id;
    EXPECT_FALSE(logs.contains(LogLevel::Error, "")) << c.id;
    // Closed, and the next one loaded, before the next case.
    mediation().close();
    // The MREC stays up until hidden, and would make the next case's check for it fail.
    ads->Applovin_Hide_MREC_Ad();
    for (int i = 0; i < 300 && !interstitialReady(); ++i) eng.frame(kFrame);
  }
}

// The wait runs on scaled time, so 5 s of frames at scale 0 do not advance it. After the pause
// 0.25 s is enough for the panel but well short of the advert itself.
TEST_F(GameMangerAdvertTest, InterstitialLeadInStandsStillWhileTheGameIsPaused) {
  addAds();
  LogCapture logs;
  player->Show_Intertial_Ad(0);
  eng.setTimeScale(0);
  seconds(5);
  EXPECT_FALSE(panelShown());
  eng.setTimeScale(1);
  seconds(0.25f);
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(mediation().showCount(AdFormat::Interstitial), 0);
}

// No advert stack is added here. The interstitial reports its failure only after its wait, so the
// test runs 1.3 s before reading the log. A failed rewarded advert must not pay out, and the panel
// must not stay up.
TEST_F(GameMangerAdvertTest, WithoutTheFacadeEveryHookLogsAndCarriesOn) {
  LogCapture logs;
  bool rewarded = false;
  player->Show_Banner_Ad();
  player->Show_MREC_Ad();
  player->Hide_MREC_Ad();
  player->Show_AppOpen_Ad();
  player->Show_Rewarded_Ad([&] { rewarded = true; });
  player->Show_Intertial_Ad(1);
  seconds(1.3f);
  for (const char* hook : {"Show_Banner_Ad", "Show_MREC_Ad", "Hide_MREC_Ad", "Show_AppOpen_Ad",
                           "Show_Rewarded_Ad", "Show_Intertial_Ad"})
    EXPECT_TRUE(logs.contains(LogLevel::Error, hook)) << hook;
  EXPECT_FALSE(rewarded);
  EXPECT_FALSE(panelShown());  // hidden again after the failure
}

// The first hook is called by name, which checks that callMethod can reach it. The rewarded advert
// has to be finished before the app-open one is asked for, so that onScreen then returns the new
// advert.
TEST_F(GameMangerAdvertTest, HooksForwardToTheFacade) {
  addAds();
  LogCapture logs;
  bool rewarded = false;
  EXPECT_TRUE(player->callMethod("Show_Banner_Ad"));
  EXPECT_TRUE(viewShown(AdFormat::Banner));
  player->Show_MREC_Ad();
  EXPECT_TRUE(viewShown(AdFormat::MRec));
  player->Hide_MREC_Ad();
  EXPECT_FALSE(viewShown(AdFormat::MRec));
  player->Show_Rewarded_Ad([&] { rewarded = true; });
  ASSERT_NE(mediation().onScreen(), nullptr);
  EXPECT_EQ(mediation().onScreen()->format, AdFormat::Rewarded);
  EXPECT_FALSE(rewarded);  // paid once the advert has closed with its reward, not before
  mediation().finish();
  seconds(0.1f);
  EXPECT_TRUE(rewarded);
  player->Show_AppOpen_Ad();
  ASSERT_NE(mediation().onScreen(), nullptr);
  EXPECT_EQ(mediation().onScreen()->format, AdFormat::AppOpen);
  seconds(1);
  EXPECT_FALSE(logs.contains(LogLevel::Error, ""));
}

}  // namespace
