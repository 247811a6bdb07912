/*
 * Runs the ad manager against a simulated mediation SDK and checks its loads, shows, revenue
 * events and consent handling. Tests call the facade or the manager, let simulated time pass, then
 * read the SDK's records: load records, the view on screen, analytics events. The fill rate
 * decides whether loads succeed, and close() or finish() ends the advert on screen, without or
 * with its reward. A show needs a loaded advert, so tests wait for isReady first unless its
 * absence is the point.
 */
#include "services/OstrelAdManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "services/AdStackRig.h"

using namespace engine;

namespace {

TEST(OstrelAdManagerRetry, DelaysDoubleFromTwoSecondsToSixtyFourAndStartOverAfterALoad) {
  // The delay is two to the power of the attempt, with the exponent held at 6: attempt 1 gives 2,
  // attempt 6 gives 64, and attempt 40 still gives 64.
  EXPECT_EQ(OstrelAdManager::retryDelay(1), 2);
  EXPECT_EQ(OstrelAdManager::retryDelay(6), 64);
  EXPECT_EQ(OstrelAdManager::retryDelay(40), 64);  // the exponent is capped, not the counter

  AdStackRig rig(AdsBehaviour::Fill, 0.f);
  // When each interstitial load failed, and when the next one was asked for.
  std::vector<double> failedAt;
  rig.mediation().addListener(AdFormat::Interstitial, [&](const AdEvent& e) {
    if (e.kind == AdEvent::Kind::LoadFailed) failedAt.push_back(rig.sdk().clock());
  });
  // Time of the first interstitial load after t. The small margin leaves out a load stamped with t
  // itself, and -1 for "none" makes the difference negative, so the comparison fails.
  auto loadsAfter = [&](double t) {
    for (const auto& r : rig.mediation().loadRecords())
      if (r.format == AdFormat::Interstitial && r.time > t + 1e-6) return r.time;
    return -1.0;
  };
  const float want[] = {2, 4, 8, 16, 32, 64, 64};
  // Waits for an eighth failure, since only then is the load that followed the seventh on record.
  // The waits add up to 190, well inside the limit of 400.
  ASSERT_TRUE(rig.runUntil([&] { return failedAt.size() > std::size(want); }, 400));
  for (size_t i = 0; i < std::size(want); ++i)
    EXPECT_NEAR(loadsAfter(failedAt[i]) - failedAt[i], want[i], 0.05) << "failure " << i + 1;
  EXPECT_GE(rig.manager->Intertial_retryAttempt, 7);

  // A load that fills starts the counter again.
  rig.mediation().setFillRate(1.f);
  // The retry now pending may be up to 64 away, hence a limit of 100.
  ASSERT_TRUE(rig.runUntil([&] { return rig.manager->Intertial_retryAttempt == 0; }, 100));
  // Set to fail again before the advert is shown: closing it starts the next load, and that load
  // has to be the first failure of a new series.
  rig.mediation().setFillRate(0.f);
  const size_t before = failedAt.size();
  rig.facade->Applovin_Show_Intertial_Ad();
  rig.mediation().close();
  ASSERT_TRUE(rig.runUntil([&] { return failedAt.size() > before; }));
  EXPECT_EQ(rig.manager->Intertial_retryAttempt, 1);
  // Past the expected delay of 2, so that the retry is already recorded when it is looked up.
  rig.run(3);
  EXPECT_NEAR(loadsAfter(failedAt[before]) - failedAt[before], 2, 0.05);
}

TEST(OstrelAdManagerStart, WithoutANetworkNothingIsInitialisedAndNothingIsReady) {
  AdStackRig rig(AdsBehaviour::Offline);
  rig.run(10);
  EXPECT_FALSE(rig.facade->applovinLoaded);
  EXPECT_FALSE(rig.facade->admobLoaded);
  EXPECT_FALSE(rig.facade->analyticsLoaded);
  EXPECT_FALSE(rig.facade->isConfigured);
  EXPECT_TRUE(rig.mediation().loadRecords().empty());
  int paid = 0;
  // With nothing initialised the four show calls must be harmless: no view, no reward callback,
  // and no "NoVideo" object either.
  rig.facade->Applovin_Show_Rewarded_Ad([&] { ++paid; });
  rig.facade->Applovin_Show_Intertial_Ad();
  rig.facade->Applovin_Show_AppOpen_Ad();
  rig.facade->Applovin_Show_Banner_Ad();
  rig.run(12);
  EXPECT_EQ(rig.mediation().onScreen(), nullptr);
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(rig.eng.find("NoVideo"), nullptr);
}

TEST(OstrelAdManagerStart, TheBannerBackgroundIsClearWhateverTheSceneSets) {
  AdStackRig rig(AdsBehaviour::Fill, 1.f, false);
  rig.buildStack();
  // Set after the stack is built and before it is configured, so the opaque alpha of 1 is in place
  // when the banner is made and the manager has to override it.
  rig.manager->BannerColor = {1, 0.2f, 0.2f, 1};
  ASSERT_TRUE(rig.configured());
  EXPECT_EQ(rig.manager->BannerColor.a, 0);
  const MediationSdk::View* banner = rig.mediation().view(AdFormat::Banner);
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->background.a, 0);
  EXPECT_EQ(banner->anchor, rig.facade->ApplovinBannerPositions);
}

// What the menu asks for when it starts: the banner, then the app-open advert.
TEST(OstrelAdManagerStart, BannerAndAppOpenAtMenuStartAndAnAppOpenThatWasNotReady) {
  AdStackRig rig;
  ASSERT_TRUE(rig.configured());
  ASSERT_TRUE(rig.runUntil([&] { return rig.mediation().isReady(rig.ids->AppOpen_adUnitId); }));
  rig.facade->Applovin_Show_Banner_Ad();
  rig.facade->Applovin_Show_AppOpen_Ad();
  rig.run(0.1f);
  ASSERT_NE(rig.mediation().onScreen(), nullptr);
  EXPECT_EQ(rig.mediation().onScreen()->format, AdFormat::AppOpen);
  EXPECT_TRUE(rig.mediation().view(AdFormat::Banner)->shown);
  // Hidden first, so the banner can be showing below only if the dismissal brought it back.
  rig.facade->Applovin_Hide_Banner_Ad();
  rig.mediation().close();
  rig.run(0.1f);
  // Dismissed: the banner comes back and another app-open advert is on its way.
  EXPECT_TRUE(rig.mediation().view(AdFormat::Banner)->shown);
  EXPECT_TRUE(rig.runUntil([&] { return rig.mediation().isReady(rig.ids->AppOpen_adUnitId); }));
}

TEST(OstrelAdManagerStart, AnAppOpenRequestWithNothingLoadedLoadsOneForTheNextRequest) {
  AdStackRig rig(AdsBehaviour::Fill, 0.f);  // the set-up's app-open load fails, and stays so
  ASSERT_TRUE(rig.runUntil([&] { return rig.facade->applovinLoaded; }));
  rig.run(3);
  // Counts load requests, failed ones included; the comparison adds 1 or 0.
  auto appOpenLoads = [&] {
    int n = 0;
    for (const auto& r : rig.mediation().loadRecords()) n += r.format == AdFormat::AppOpen;
    return n;
  };
  EXPECT_EQ(appOpenLoads(), 1) << "failed app-open loads are not retried";
  rig.mediation().setFillRate(1.f);
  // This request finds nothing to show and only starts load number 2. The advert is not shown by
  // itself when that load fills; it takes the second request below.
  rig.facade->Applovin_Show_AppOpen_Ad();
  rig.run(0.1f);
  EXPECT_EQ(rig.mediation().onScreen(), nullptr);
  EXPECT_EQ(appOpenLoads(), 2);
  ASSERT_TRUE(rig.runUntil([&] { return rig.mediation().isReady(rig.ids->AppOpen_adUnitId); }));
  rig.facade->Applovin_Show_AppOpen_Ad();
  ASSERT_NE(rig.mediation().onScreen(), nullptr);
  EXPECT_EQ(rig.mediation().onScreen()->format, AdFormat::AppOpen);
}

// Every impression sends "ad_impression" with exactly six parameters in order; the unit goes
// out masked.
TEST(OstrelAdManagerRevenue, EveryImpressionSendsSixParametersInOrder) {
  AdStackRig rig;
  ASSERT_TRUE(rig.configured());
  // Both full-screen formats must be loaded before the shows start, or a show would yield no
  // impression and its format would be missing from the list.
  ASSERT_TRUE(rig.rewardedReady());
  ASSERT_TRUE(
      rig.runUntil([&] { return rig.mediation().isReady(rig.ids->Applovin_Intertial_adUnitId); }));
  rig.facade->Applovin_Show_Banner_Ad();
  rig.facade->Applovin_Show_Intertial_Ad();
  rig.run(0.5f);
  rig.mediation().close();
  rig.run(0.2f);
  rig.facade->Applovin_Show_Rewarded_Ad([] {});
  rig.run(0.5f);
  rig.mediation().finish();
  rig.run(0.5f);

  std::vector<std::string> formats;
  // The index order is part of what is checked. std::get also pins the types, as it throws if the
  // value is not a double or one of the others is not a string.
  for (const AnalyticsEvent& e : rig.sdk().analytics().events()) {
    if (e.name != "ad_impression") continue;
    ASSERT_EQ(e.parameters.size(), 6u);
    const char* names[] = {"ad_platform", "ad_source", "ad_unit_name",
                           "ad_format",   "value",     "currency"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(e.parameters[i].name, names[i]);
    EXPECT_EQ(std::get<std::string>(e.parameters[0].value), "AppLovin");
    EXPECT_FALSE(std::get<std::string>(e.parameters[1].value).empty());
    const std::string unit = std::get<std::string>(e.parameters[2].value);
    EXPECT_EQ(unit.find("UNIT"), std::string::npos) << unit << " is not masked";
    EXPECT_GT(std::get<double>(e.parameters[4].value), 0);
    EXPECT_EQ(std::get<std::string>(e.parameters[5].value), "USD");
    formats.push_back(std::get<std::string>(e.parameters[3].value));
  }
  for (const char* f : {"BANNER", "INTER", "REWARDED"})
    EXPECT_NE(std::find(formats.begin(), formats.end(), f), formats.end()) << f;
  // One event an impression: the two rewarded units share events but each handles its own.
  EXPECT_EQ(static_cast<int>(formats.size()), rig.mediation().impressions());
}

TEST(OstrelAdManagerRewardedInterstitial, ItsOwnUnitItsOwnSkipAndNoBanner) {
  AdStackRig rig;
  ASSERT_TRUE(rig.configured());
  const std::string unit = rig.ids->Applovin_Rewarded_Intertial_adUnitId;
  ASSERT_TRUE(rig.runUntil([&] { return rig.mediation().isReady(unit); }));
  LogCapture logs;
  rig.manager->ShowRewardedInterstitialAd();
  rig.run(0.2f);
  // close() ends the advert early and counts as a skip; finish() further down plays it out and
  // pays.
  rig.mediation().close();
  rig.run(0.2f);
  EXPECT_TRUE(logs.contains("Skipped an Applovin Rewarded AD"));
  EXPECT_TRUE(rig.manager->Skip) << "the rewarded unit's flag is untouched";
  EXPECT_FALSE(rig.mediation().view(AdFormat::Banner)->shown);
  ASSERT_TRUE(rig.runUntil([&] { return rig.mediation().isReady(unit); }));
  rig.manager->ShowRewardedInterstitialAd();
  rig.run(0.2f);
  rig.mediation().finish();
  rig.run(0.2f);
  // The capture spans both shows, so a count of 1 also proves that the skipped one paid nothing.
  EXPECT_EQ(logs.count("I have Some Reward Due to Applovin RewardedIntertial AD"), 1);
  EXPECT_TRUE(rig.manager->Skip_Intertial);
}

// Nothing personalised is asked for before consent is given; "do not consent" keeps it so.
TEST(OstrelAdManagerConsent, LoadsArePersonalisedOnlyAfterAnExplicitYes) {
  struct Case {
    const char* name;
    // Empty means the form is left open without an answer.
    std::optional<ConsentService::Choice> choice;
    bool personalisedAfter;
  };
  const Case cases[] = {
      {"no answer yet", std::nullopt, false},
      {"consent", ConsentService::Choice::Consent, true},
      {"do not consent", ConsentService::Choice::DoNotConsent, false},
  };
  for (const Case& c : cases) {
    AdStackRig rig;
    ASSERT_TRUE(rig.configured()) << c.name;
    rig.run(2);
    for (const auto& r : rig.mediation().loadRecords()) EXPECT_FALSE(r.personalised) << c.name;
    ConsentService& consent = rig.sdk().consent();
    bool shown = false;
    // The three steps are nested because each needs the result of the one before. The callbacks
    // hold references to locals, which stay alive while runUntil below waits for them.
    consent.update({}, [&](const ConsentError*) {
      consent.loadForm([&](std::shared_ptr<ConsentForm> f, const ConsentError*) {
        consent.showForm(f, [](const ConsentError*) {});
        shown = true;
      });
    });
    ASSERT_TRUE(rig.runUntil([&] { return shown; })) << c.name;
    if (c.choice) consent.choose(*c.choice);
    // Counted after the answer; showing and closing an interstitial then forces a new load. The
    // size check makes sure that back() is a load made after the choice.
    const size_t before = rig.mediation().loadRecords().size();
    rig.facade->Applovin_Show_Intertial_Ad();
    rig.mediation().close();
    rig.run(1);
    ASSERT_GT(rig.mediation().loadRecords().size(), before) << c.name;
    EXPECT_EQ(rig.mediation().loadRecords().back().personalised, c.personalisedAfter) << c.name;
  }
}

}  // namespace
