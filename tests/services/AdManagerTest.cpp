#include "services/AdManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "services/AdStackRig.h"
#include "services/Ads.h"
#include "services/ClosePopup.h"
#include "services/Kavrex_AdCaller.h"
#include "services/Resources.h"
#include "services/ToolKit_Ads_Calling.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;

// For the cases that need no advert stack. Each test gets a new fixture and so a new Engine, while
// the quiet switch is global and has to be turned back off.
class AdManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { log::setQuiet(true); }
  void TearDown() override { log::setQuiet(false); }
  Engine eng;
};

TEST_F(AdManagerTest, TheFacadeOutlivesSceneLoadsAndALaterOneReplacesIt) {
  eng.registerScene("Next", [](Engine& e) { e.createObject("NextRoot"); });
  GameObject& first = eng.createObject("Ads");
  auto& ads = first.addComponent<AdManager>();
  EXPECT_EQ(AdManager::Instance, &ads);
  eng.loadScene("Next");
  eng.frame(kFrame);
  ASSERT_EQ(eng.activeSceneName(), "Next");
  EXPECT_EQ(AdManager::Instance, &ads);

  GameObject& second = eng.createObject("Ads2");
  // The newest facade takes over Instance even though the first one is still alive.
  auto& later = second.addComponent<AdManager>();
  EXPECT_EQ(AdManager::Instance, &later);
  eng.destroy(first);  // the older one going leaves the live one alone
  eng.frame(kFrame);
  EXPECT_EQ(AdManager::Instance, &later);
  eng.destroy(second);
  // Once the live facade is gone Instance becomes null, so later tests start without one.
  eng.frame(kFrame);
  EXPECT_EQ(AdManager::Instance, nullptr);
}

TEST_F(AdManagerTest, WithoutAManagerEveryRequestIsLoggedAndTheCallerCarriesOn) {
  // Only the facade is added, with no manager attached, so each request below takes the failure
  // path.
  auto& ads = eng.createObject("Ads").addComponent<AdManager>();
  LogCapture logs;
  int rewarded = 0;
  ads.Applovin_Show_Banner_Ad();
  ads.Applovin_Hide_Banner_Ad();
  ads.Applovin_Show_Intertial_Ad();
  ads.Applovin_Show_MREC_Ad();
  ads.Applovin_Hide_MREC_Ad();
  ads.Applovin_Show_AppOpen_Ad();
  ads.Applovin_Show_Rewarded_Ad([&] { ++rewarded; });
  // 120 frames are two seconds, which leaves room for requests that fail only after a delay before
  // the log is read.
  for (int i = 0; i < 120; ++i) eng.frame(kFrame);
  for (const char* r :
       {"Applovin_Show_Banner_Ad", "Applovin_Hide_Banner_Ad", "Applovin_Show_Intertial_Ad",
        "Applovin_Show_MREC_Ad", "Applovin_Hide_MREC_Ad", "Applovin_Show_AppOpen_Ad",
        "Applovin_Show_Rewarded_Ad"})
    EXPECT_TRUE(logs.contains(LogLevel::Error, std::string(r) + " failed: no OstrelAdManager"))
        << r;
  EXPECT_EQ(rewarded, 0);  // nothing was shown, so nothing is paid
  EXPECT_TRUE(ads.callMethod("Applovin_Show_Banner_Ad"));
  EXPECT_FALSE(ads.callMethod("Applovin_Show_Rewarded_Ad"));  // needs its callback
}

TEST_F(AdManagerTest, ForwardersWithoutAFacadeDoNothing) {
  // The rest of the test means nothing if an earlier test left a facade behind.
  ASSERT_EQ(AdManager::Instance, nullptr);
  GameObject& g = eng.createObject("Buttons");
  auto& ads = g.addComponent<Ads>();
  auto& calling = g.addComponent<ToolKit_Ads_Calling>();
  auto& caller = g.addComponent<Kavrex_AdCaller>();
  LogCapture logs;
  // callMethod returning true says that the name was found, not that an advert was shown. The
  // names are matched as strings, so they must keep the spelling used by the component.
  for (const char* m : {"ShowBannerAd", "HieBannerAd", "ShowMRECAd", "HideMRECAd"})
    EXPECT_TRUE(ads.callMethod(m)) << m;
  for (const char* m : {"Applovin_Show_Banner_Ad", "Applovin_Show_MREC_Ad", "Applovin_Hide_MREC_Ad",
                        "Applovin_Show_AppOpen_Ad"})
    EXPECT_TRUE(calling.callMethod(m)) << m;
  bool paid = false;
  caller.Show_rewarded([&] { paid = true; });
  EXPECT_FALSE(paid);
  // An exact count of one also proves that the eight forwarded calls above logged nothing.
  ASSERT_EQ(logs.lines().size(), 1u);  // only the caller says why nothing happened
  EXPECT_TRUE(logs.contains(LogLevel::Error, "Show_rewarded failed: no AdManager."));
}

// Runs without the fixture because each case needs its own Engine: a latch set by one case must
// not carry into the next.
TEST(AdManagerLatch, IsConfiguredNeedsTheNetworkAndAllThreeFlagsAndNeverDropsBack) {
  log::setQuiet(true);
  struct Case {
    const char* name;
    bool reachable, analytics, admob, applovin, configured;
  };
  const Case cases[] = {
      {"all up", true, true, true, true, true},
      {"no network", false, true, true, true, false},
      {"analytics missing", true, false, true, true, false},
      {"second SDK missing", true, true, false, true, false},
      {"mediation missing", true, true, true, false, false},
  };
  for (const Case& c : cases) {
    Engine e;
    auto& app = e.service<Application>();
    app.setInternetReachability(c.reachable ? NetworkReachability::ViaLocalAreaNetwork
                                            : NetworkReachability::NotReachable);
    auto& ads = e.createObject("Ads").addComponent<AdManager>();
    ads.analyticsLoaded = c.analytics;
    ads.admobLoaded = c.admob;
    ads.applovinLoaded = c.applovin;
    // The flags and the network state are set first, since isConfigured is worked out while the
    // frame runs.
    e.frame(kFrame);
    EXPECT_EQ(ads.isConfigured, c.configured) << c.name;
    if (!c.configured) continue;
    // Takes away two of the conditions at once. The flag must still hold after another frame, so
    // it is not recomputed from the current state.
    app.setInternetReachability(NetworkReachability::NotReachable);
    ads.analyticsLoaded = false;
    e.frame(kFrame);
    EXPECT_TRUE(ads.isConfigured) << c.name << ": latched";
  }
  log::setQuiet(false);
}

// Rewarded adverts through the whole stack: the reward is paid only when earned, once, and
// only after the advert has closed.
TEST(AdManagerRewarded, PaidOnlyWhenEarnedAndOnlyOnceAfterTheAdvertClosed) {
  enum class Do { Finish, CloseEarly, WaitOut, FailToDisplay, NothingLoaded };
  struct Case {
    const char* name;
    Do action;
    int paid;
    const char* logLine;  // expected, or null
    bool popup;
  };
  // WaitOut and NothingLoaded have no step of their own below: the first just lets time pass, the
  // second is decided by the fill rate.
  const Case cases[] = {
      {"watched to the end", Do::Finish, 1,
       "I have Some Reward Due to Applovin RewardedIntertial AD", false},
      {"left running until it closes itself", Do::WaitOut, 1, "Ad has been Closed", false},
      {"closed early", Do::CloseEarly, 0, "Skipped an Applovin Rewarded AD", false},
      {"failed to display", Do::FailToDisplay, 0, nullptr, true},
      {"nothing loaded", Do::NothingLoaded, 0, nullptr, false},
  };
  for (const Case& c : cases) {
    AdStackRig rig(AdsBehaviour::Fill, c.action == Do::NothingLoaded ? 0.f : 1.f);
    // Waits for either a loaded advert or a first failed load. With a fill rate of 0 the advert
    // never becomes ready, so without the retry test that case would run into the time limit and
    // fail.
    ASSERT_TRUE(rig.runUntil([&] {
      return rig.manager->Rewarded_retryAttempt > 0 ||
             rig.mediation().isReady(rig.ids->Applovin_Rewarded_adUnitId);
    })) << c.name;
    LogCapture logs;
    int paid = 0;
    bool onScreenWhenPaid = true;
    // Has to be armed before the show request, as it applies to the next show.
    if (c.action == Do::FailToDisplay) rig.mediation().failNextShow();
    rig.facade->Applovin_Show_Rewarded_Ad([&] {
      ++paid;
      // Records whether the advert was still up at the moment of payment, which cannot be told
      // once the run is over.
      onScreenWhenPaid = rig.mediation().onScreen() != nullptr;
    });
    rig.run(0.5f);
    EXPECT_EQ(paid, 0) << c.name << ": not while it runs";
    if (c.action == Do::Finish) rig.mediation().finish();
    if (c.action == Do::CloseEarly) rig.mediation().close();
    // Covers the advert's full length, the delay before it closes itself and one second more, so
    // WaitOut also reaches its end.
    rig.run(MediationSdk::kRewardedLength + MediationSdk::kAutoCloseAfter + 1);
    EXPECT_EQ(paid, c.paid) << c.name;
    if (paid) {
      EXPECT_FALSE(onScreenWhenPaid) << c.name;
    }
    if (c.logLine) {
      EXPECT_TRUE(logs.contains(c.logLine)) << c.name;
    }
    // Only a display failure brings up the popup; having nothing loaded does not.
    EXPECT_EQ(rig.eng.find("NoVideo") != nullptr, c.popup) << c.name;
    EXPECT_TRUE(rig.manager->Skip) << c.name << ": ready for the next advert";
    // A later close or reload pays nothing more.
    rig.run(5);
    EXPECT_EQ(paid, c.paid) << c.name << ": at most once";
  }
}

TEST(AdManagerRewarded, ASkipShowsTheBannerAndTheLaterCallbackReplacesAnUnpaidOne) {
  AdStackRig rig;
  ASSERT_TRUE(rig.rewardedReady());
  // The view pointer is tested first because there may be no banner view yet. The banner has to be
  // loaded for the last check of this test to mean something.
  ASSERT_TRUE(rig.runUntil([&] {
    return rig.mediation().view(AdFormat::Banner) && rig.mediation().view(AdFormat::Banner)->loaded;
  }));
  LogCapture logs;
  int first = 0, second = 0;
  // Leaves the first callback unpaid, so the next request has something to replace.
  rig.mediation().failNextShow();
  rig.facade->Applovin_Show_Rewarded_Ad([&] { ++first; });
  ASSERT_TRUE(rig.rewardedReady());  // reloaded at once after the failure
  rig.facade->Applovin_Show_Rewarded_Ad([&] { ++second; });
  rig.run(0.2f);
  // Asked again while one runs: nothing is ready, so the running one's callback stays.
  rig.facade->Applovin_Show_Rewarded_Ad([&] { first += 100; });
  rig.mediation().finish();
  rig.run(1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  ASSERT_TRUE(rig.rewardedReady());
  rig.facade->Applovin_Show_Rewarded_Ad([&] { ++second; });
  rig.run(0.2f);
  // Closed after 0.2 seconds without finish(), so no reward is earned and second stays at 1.
  rig.mediation().close();
  rig.run(0.5f);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(logs.contains("Ad has been Skipped"));
  EXPECT_TRUE(rig.mediation().view(AdFormat::Banner)->shown);
}

// An SDK that reports the reward and the close of one advert twice pays once.
TEST(AdManagerRewarded, ARepeatedRewardAndCloseFromTheSdkPaysNothingMore) {
  AdStackRig rig;
  ASSERT_TRUE(rig.rewardedReady());
  int paid = 0;
  rig.facade->Applovin_Show_Rewarded_Ad([&] { ++paid; });
  rig.run(0.2f);
  rig.mediation().finish();
  rig.run(0.5f);
  ASSERT_EQ(paid, 1);
  AdEvent again;
  again.format = AdFormat::Rewarded;
  again.adUnitId = rig.ids->Applovin_Rewarded_adUnitId;
  rig.manager->OnRewardedAdReceivedRewardEvent(again);
  rig.manager->OnRewardedAdHiddenEvent(again);
  EXPECT_EQ(paid, 1);
  EXPECT_TRUE(rig.manager->Skip);
}

TEST(AdManagerRewarded, ACallbackThatThrowsIsLoggedAndTheNextRewardStillPays) {
  AdStackRig rig;
  ASSERT_TRUE(rig.rewardedReady());
  LogCapture logs;
  // The exception leaves the callback during payment. It must end up in the log and must not
  // escape into the frame loop, or rig.run below would throw.
  rig.facade->Applovin_Show_Rewarded_Ad([] { throw std::runtime_error("coins lost"); });
  rig.run(0.2f);
  rig.mediation().finish();
  rig.run(0.5f);
  EXPECT_TRUE(logs.contains(LogLevel::Error, "coins lost"));
  // The first advert is used up, so the second request needs a fresh load.
  ASSERT_TRUE(rig.rewardedReady());
  int paid = 0;
  rig.facade->Applovin_Show_Rewarded_Ad([&] { ++paid; });
  rig.run(0.2f);
  rig.mediation().finish();
  rig.run(0.5f);
  EXPECT_EQ(paid, 1);
}

TEST(AdManagerPopup, NoVideoPopupClosesAQuarterSecondAfterThePressEvenWhenPaused) {
  AdStackRig rig;
  rig.facade->Reward_For_Applovin_Rewarded_AD_Failed();
  GameObject* popup = rig.eng.find("NoVideo");
  ASSERT_NE(popup, nullptr);
  // With the time scale at 0 scaled time stands still, so the popup's delay has to count real
  // frame time.
  rig.eng.setTimeScale(0);  // a paused panel under it
  auto* close = popup->getComponent<ClosePopup>();
  ASSERT_NE(close, nullptr);
  close->Close_Popup();
  // 0.2 seconds are 12 frames, short of the quarter second. The 6 frames after that bring the
  // total to 0.3 seconds, just past it.
  rig.run(0.2f);
  EXPECT_NE(rig.eng.find("NoVideo"), nullptr) << "not at once";
  rig.run(0.1f);
  EXPECT_EQ(rig.eng.find("NoVideo"), nullptr);
}

TEST(AdManagerPopup, AMissingTemplateIsLoggedByTheOutcomeThatAskedForIt) {
  AdStackRig rig;
  // The template registry is shared by all tests in the process, so this removal has to be undone
  // at the end.
  Resources::remove("NoVideo");
  LogCapture logs;
  rig.facade->Reward_For_Applovin_Rewarded_Intertial_AD_Failed();
  // The message must name the method that was called, since several outcomes ask for the same
  // template.
  EXPECT_TRUE(logs.contains(LogLevel::Error, "Reward_For_Applovin_Rewarded_Intertial_AD_Failed"));
  EXPECT_EQ(rig.eng.find("NoVideo"), nullptr);
  // Later tests need the template. The checks above are non-fatal, so a failing one still lets
  // this line run.
  Resources::add("NoVideo", content::buildNoVideoPopup);
}

}  // namespace
