#include "services/AdManager.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;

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
  auto& later = second.addComponent<AdManager>();
  EXPECT_EQ(AdManager::Instance, &later);
  eng.destroy(first);  // the older one going leaves the live one alone
  eng.frame(kFrame);
  EXPECT_EQ(AdManager::Instance, &later);
  eng.destroy(second);
  eng.frame(kFrame);
  EXPECT_EQ(AdManager::Instance, nullptr);
}

TEST_F(AdManagerTest, RequestsAreLoggedAndARewardedOnePaysOutAfterItsLine) {
  auto& ads = eng.createObject("Ads").addComponent<AdManager>();
  LogCapture logs;
  int rewarded = 0;
  bool loggedFirst = false;
  ads.Applovin_Show_Banner_Ad();
  ads.Applovin_Hide_Banner_Ad();
  ads.Applovin_Show_Intertial_Ad();
  ads.Applovin_Show_MREC_Ad();
  ads.Applovin_Hide_MREC_Ad();
  ads.Applovin_Show_AppOpen_Ad();
  ads.Applovin_Show_Rewarded_Ad([&] {
    ++rewarded;
    loggedFirst = logs.contains(LogLevel::Info, "Applovin_Show_Rewarded_Ad");
  });
  EXPECT_EQ(rewarded, 1);  // at once, not a frame later
  for (int i = 0; i < 120; ++i) eng.frame(kFrame);
  for (const char* r :
       {"Applovin_Show_Banner_Ad", "Applovin_Hide_Banner_Ad", "Applovin_Show_Intertial_Ad",
        "Applovin_Show_MREC_Ad", "Applovin_Hide_MREC_Ad", "Applovin_Show_AppOpen_Ad",
        "Applovin_Show_Rewarded_Ad"})
    EXPECT_TRUE(logs.contains(LogLevel::Info, r)) << r;
  EXPECT_EQ(rewarded, 1);
  EXPECT_TRUE(loggedFirst);
  EXPECT_TRUE(ads.callMethod("Applovin_Show_Banner_Ad"));
  EXPECT_FALSE(ads.callMethod("Applovin_Show_Rewarded_Ad"));  // needs its callback
}

TEST_F(AdManagerTest, AFailingOrMissingRewardIsLoggedAndTheCallerCarriesOn) {
  auto& ads = eng.createObject("Ads").addComponent<AdManager>();
  LogCapture logs;
  ads.Applovin_Show_Rewarded_Ad([] { throw std::runtime_error("coins lost"); });
  EXPECT_TRUE(logs.contains(LogLevel::Error, "coins lost"));
  ads.Applovin_Show_Rewarded_Ad(nullptr);
  EXPECT_EQ(logs.count("Applovin_Show_Rewarded_Ad"), 3);  // two requests, one failure
}

}  // namespace
