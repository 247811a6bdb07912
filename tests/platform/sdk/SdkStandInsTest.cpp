/*
 * Exercises the advert, analytics and masking code by stepping an engine frame by frame, so
 * latencies elapse in simulated time. A Sdk helper owns the engine, configures the runtime with a
 * behaviour and a seed, and gathers the adverts' events in a vector. The advert tests follow one
 * order: construct, listen, request, run frames, then inspect the events. Nothing arrives inside
 * the requesting call, so a check made before run sees no result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/sdk/AdNetworkSdk.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/sdk/SdkRuntime.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;

struct Sdk {
  // The members are declared further down but are built before this body runs, so the engine can
  // already supply the service.
  explicit Sdk(AdsBehaviour b, uint64_t seed = 1) { rt().configure(b, seed); }
  SdkRuntime& rt() { return eng.service<SdkRuntime>(); }
  MediationSdk& m() { return rt().mediation(); }
  // Adding 0.5 before the cast rounds to the nearest frame count, so a quotient just under a whole
  // number does not lose a frame. 0.5 s gives 30 frames, 11 s gives 660, and kFrame itself gives
  // one.
  void run(float s) {
    for (int i = 0; i < static_cast<int>(s / kFrame + 0.5f); ++i) eng.frame(kFrame);
  }
  // Initialises the mediation SDK and collects the events of a format.
  void listen(AdFormat f) {
    m().initialize();
    // Five seconds let initialisation finish before a test loads anything.
    run(5);
    // The listener keeps this, so a Sdk must stay at the address it was built at once listen has
    // run.
    m().addListener(f, [this](const AdEvent& e) { events.push_back(e); });
  }
  Engine eng;
  std::vector<AdEvent> events;
};

TEST(SdkRuntime, DeliversOnTheUnscaledClockInOrderAndNeverInTheCallingFrame) {
  Sdk s(AdsBehaviour::Fill);
  std::vector<int> order;
  // Posted out of due order on purpose: the 0.1 s callback comes first, and the two due at 0.5 s
  // keep the order in which they were posted.
  s.rt().post(0.5f, [&] { order.push_back(2); });
  s.rt().post(0.1f, [&] { order.push_back(1); });
  s.rt().post(0.5f, [&] {
    order.push_back(3);
    s.rt().post(0, [&] { order.push_back(4); });  // posted from a delivery: a later frame
  });
  EXPECT_TRUE(order.empty());
  s.eng.setTimeScale(0);  // a paused game still hears back
  // Thirty frames reach 0.5 s exactly. The zero-delay post is made during the last of them, so it
  // has to wait for the extra frame below.
  s.run(0.5f);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  s.run(kFrame);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

// Loads end as a real mediation SDK's do, after a latency, with its error codes.
TEST(MediationStandIn, LoadOutcomesFollowTheRunsBehaviour) {
  struct Case {
    AdsBehaviour behaviour;
    int loads;
    // Inclusive bounds on the number of loads that fill. They are ranges because the outcomes are
    // drawn from the seed; NoFill and Offline must give exactly 0.
    int minFilled, maxFilled;
    std::vector<int> codes;  // error codes that may appear
  };
  const Case cases[] = {
      {AdsBehaviour::Fill, 40, 28, 40, {MediationSdk::kNoFill}},
      {AdsBehaviour::NoFill, 10, 0, 0, {MediationSdk::kNoFill}},
      {AdsBehaviour::Offline, 10, 0, 0, {MediationSdk::kNetworkError}},
      {AdsBehaviour::Slow, 40, 10, 34, {MediationSdk::kNoFill, MediationSdk::kTimeout}},
  };
  for (const Case& c : cases) {
    Sdk s(c.behaviour);
    s.listen(AdFormat::Interstitial);
    int filled = 0, failed = 0;
    bool timeoutSeen = false;
    for (int i = 0; i < c.loads; ++i) {
      const std::string unit = "unit" + std::to_string(i);
      s.m().load(AdFormat::Interstitial, unit);
      // Drops the previous load's event. Clearing after load also means that an answer raised
      // inside load would be lost, and the count below would then be 0 instead of 1.
      s.events.clear();
      // Has to outlast the slowest outcome, a timeout included. The exact count afterwards also
      // rules out a second answer to the same load.
      s.run(11);
      ASSERT_EQ(s.events.size(), 1u) << adsBehaviourName(c.behaviour);
      const AdEvent& e = s.events[0];
      EXPECT_EQ(e.adUnitId, unit);
      if (e.kind == AdEvent::Kind::Loaded) {
        ++filled;
        EXPECT_TRUE(s.m().isReady(unit));
      } else {
        ASSERT_EQ(e.kind, AdEvent::Kind::LoadFailed);
        ++failed;
        EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), e.error.code), c.codes.end())
            << adsBehaviourName(c.behaviour) << " code " << e.error.code;
        // The comparison binds tighter than the assignment, so the flag stays true after the first
        // timeout.
        timeoutSeen |= e.error.code == MediationSdk::kTimeout;
        EXPECT_FALSE(s.m().isReady(unit));
      }
    }
    EXPECT_GE(filled, c.minFilled) << adsBehaviourName(c.behaviour);
    EXPECT_LE(filled, c.maxFilled) << adsBehaviourName(c.behaviour);
    if (c.behaviour == AdsBehaviour::Slow) {
      EXPECT_TRUE(timeoutSeen);
    }
  }
}

TEST(MediationStandIn, TheSameSeedGivesTheSameOutcomes) {
  // Joins the kind and error code of twelve loads into one string, so two runs compare equal only
  // if they agree on every load.
  auto outcomes = [](uint64_t seed) {
    Sdk s(AdsBehaviour::Slow, seed);
    s.listen(AdFormat::Rewarded);
    std::string out;
    for (int i = 0; i < 12; ++i) {
      s.m().load(AdFormat::Rewarded, "u" + std::to_string(i));
      s.events.clear();
      s.run(11);
      out += s.events.at(0).kind == AdEvent::Kind::Loaded ? 'L' : 'F';
      out += std::to_string(s.events.at(0).error.code) + ",";
    }
    return out;
  };
  EXPECT_EQ(outcomes(5), outcomes(5));
  EXPECT_NE(outcomes(5), outcomes(6));
}

TEST(MediationStandIn, ARewardedVideoPaysAtItsEndThenHidesAndAnEarlyCloseDoesNot) {
  struct Case {
    const char* name;
    float closeAfter;  // < 0: let it run
    bool rewarded;
  };
  const Case cases[] = {{"watched", -1, true}, {"closed early", 2, false}};
  for (const Case& c : cases) {
    Sdk s(AdsBehaviour::Fill);
    // Removes the chance of a no-fill, so the load below can be asserted ready.
    s.m().setFillRate(1.f);
    s.listen(AdFormat::Rewarded);
    s.m().load(AdFormat::Rewarded, "r");
    s.run(2);
    ASSERT_TRUE(s.m().isReady("r"));
    s.events.clear();
    s.m().show("r");
    EXPECT_FALSE(s.m().isReady("r")) << "an advert is shown once";
    if (c.closeAfter >= 0) {
      s.run(c.closeAfter);
      s.m().close();
    }
    // Covers the whole video, the automatic close after it and half a second of margin. In the
    // early-close case the same wait would reveal a reward paid late.
    s.run(MediationSdk::kRewardedLength + MediationSdk::kAutoCloseAfter + 0.5f);
    EXPECT_EQ(s.m().onScreen(), nullptr) << c.name;
    std::vector<AdEvent::Kind> kinds;
    for (const AdEvent& e : s.events) kinds.push_back(e.kind);
    // The comparison includes order: revenue comes with the display, so both cases have it, while
    // the reward falls between it and Hidden.
    std::vector<AdEvent::Kind> want = {AdEvent::Kind::Displayed, AdEvent::Kind::RevenuePaid};
    if (c.rewarded) want.push_back(AdEvent::Kind::ReceivedReward);
    want.push_back(AdEvent::Kind::Hidden);
    EXPECT_EQ(kinds, want) << c.name;
  }
}

TEST(MediationStandIn, ShowingWhatIsNotReadyOrWhileAnotherShowsFailsToDisplay) {
  Sdk s(AdsBehaviour::Fill);
  s.m().setFillRate(1.f);
  s.listen(AdFormat::Interstitial);
  // This failure arrives during the run below and is cleared with the load events, so it does not
  // count among the three checked later.
  s.m().show("nothing");
  s.m().load(AdFormat::Interstitial, "a");
  s.m().load(AdFormat::Interstitial, "b");
  s.run(2);
  s.events.clear();
  s.m().show("a");
  s.m().show("b");
  s.run(0.1f);
  // The first two events are the display and revenue of "a", which puts the refusal of "b" at
  // index 2.
  ASSERT_EQ(s.events.size(), 3u);
  EXPECT_EQ(s.events[2].kind, AdEvent::Kind::DisplayFailed);
  EXPECT_EQ(s.events[2].error.code, MediationSdk::kAlreadyShowing);
  EXPECT_TRUE(s.m().isReady("b")) << "a refused show keeps the advert";
}

TEST(AnalyticsStandIn, LinesAreOneJsonObjectEachAndAnUnwritableFileKeepsEventsInMemory) {
  AnalyticsEvent e{"we\"ird\n", {{"s", std::string("a\\b")}, {"i", int64_t{-3}}, {"d", 0.25}}, 1.5};
  EXPECT_EQ(AnalyticsSdk::jsonLine(e),
            "{\"name\":\"we\\\"ird\\n\",\"params\":{\"s\":\"a\\\\b\",\"i\":-3,\"d\":0.25},"
            "\"time\":1.500}");

  // Quiet mode outlives the Sdk, so the last line resets it. A failing ASSERT in between would
  // return before that reset, which is why these checks use EXPECT.
  log::setQuiet(true);
  Sdk s(AdsBehaviour::Fill);
  const auto dir = std::filesystem::temp_directory_path() / "shiftbot-analytics-dir";
  std::filesystem::create_directories(dir);
  s.rt().analytics().setFile(dir.string());  // a folder: cannot be appended to
  LogCapture logs;
  s.rt().analytics().logEvent("one");
  s.rt().analytics().logEvent("two");
  EXPECT_EQ(s.rt().analytics().events().size(), 2u);
  // Two events were logged but the failure is reported once.
  EXPECT_EQ(logs.count("cannot write"), 1);
  // Disabling collection drops new events and keeps the two already held.
  s.rt().analytics().setCollectionEnabled(false);
  s.rt().analytics().logEvent("three");
  EXPECT_EQ(s.rt().analytics().events().size(), 2u);
  std::filesystem::remove_all(dir);
  log::setQuiet(false);
}

TEST(SdkStandIns, IdentifiersAreMaskedToTheirLastFourCharacters) {
  // The mask is four asterisks whatever the length. Five characters are still too few to show a
  // tail, and an empty identifier stays empty.
  EXPECT_EQ(maskIdentifier("YOUR_BANNER_AD_UNIT_ID"), "****T_ID");
  EXPECT_EQ(maskIdentifier("short"), "****");
  EXPECT_EQ(maskIdentifier(""), "");
}

}  // namespace
