/*
 * Checks what the analytics component sends, when it sends it and what it lets out. Events are
 * read back from the simulated SDK's list, which keeps growing through a test, so the checks
 * compare sizes or look at the last entry. Screen events come from a component that sends when its
 * object is shown, and these, like the level and score events, are dropped until
 * isAnalyticsInitialized is true. Most tests therefore wait for that flag first. The last two
 * cover the event file, the log and push messages.
 */
#include "services/OstrelAnalytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "services/AdStackRig.h"
#include "services/ToolKit_Analytics_Events.h"

using namespace engine;

namespace {

using Events = ToolKit_Analytics_Events::Events;

// Names of the events sent, in order, without the advert impressions, which the ad stack can add
// on its own as time passes. The const_cast only serves to reach sdk(); the list is just read.
std::vector<std::string> names(const AdStackRig& rig) {
  std::vector<std::string> out;
  for (const AnalyticsEvent& e : const_cast<AdStackRig&>(rig).sdk().analytics().events())
    if (e.name != "ad_impression") out.push_back(e.name);
  return out;
}

// A screen component shown once: the event it sends, misspellings kept.
TEST(OstrelAnalyticsScreens, EachScreenSendsItsCatalogueName) {
  struct Case {
    Events screen;
    const char* event;
  };
  const Case cases[] = {
      {Events::SplashScreen, "Splash_Screen"},
      {Events::MenuScreen, "Main_Menu_Screen"},
      {Events::GarageScreen, "Garage_Screen"},
      {Events::CharacterSelectionScreen, "Caharcter_Selection_Screen"},
      {Events::SettingScreen, "Setting_Screen"},
      {Events::ExitScreen, "Exit_Screen"},
      {Events::ShopScreen, "Shop_Screen"},
      {Events::LevelScreen, "LevelSelection_Screen"},
      {Events::PauseScreen, "GamePasued_Screen"},
      {Events::GameplayScreen, "Gameplay_Screen"},
      {Events::GameOverScreen, "GameFailed_Screen"},
      {Events::GameCompleteScreen, "GameComplete_Screen"},
      {Events::ModeScreen, "Mode_Screen"},
      {Events::WeatherScreen, "Weather_Screen"},
      {Events::EnviormentScreen, "Enviorment_Screen"},
      {Events::DifficulityScreen, "Difficulity_Screen"},
  };
  AdStackRig rig;
  ASSERT_TRUE(rig.runUntil([&] { return rig.analytics->isAnalyticsInitialized; }));
  for (const Case& c : cases) {
    const size_t before = rig.sdk().analytics().events().size();
    GameObject& screen = rig.eng.createObject("Screen");
    // The object is inactive while the component is added, so the screen is chosen before the
    // component is first shown. Activating it then sends the event at once, with no frame in
    // between.
    screen.setActive(false);
    screen.addComponent<ToolKit_Analytics_Events>().AnalyticsEvents = c.screen;
    screen.setActive(true);
    const auto& events = rig.sdk().analytics().events();
    // Stops here if nothing was sent, since back() would otherwise be the previous row's event.
    ASSERT_EQ(events.size(), before + 1) << c.event;
    EXPECT_EQ(events.back().name, c.event);
    EXPECT_TRUE(events.back().parameters.empty()) << c.event;
    rig.eng.destroy(screen);
  }
  // Out of the list: nothing.
  const size_t before = rig.sdk().analytics().events().size();
  GameObject& odd = rig.eng.createObject("Odd");
  odd.setActive(false);
  // A value with no screen behind it must send nothing, not fall back to some default name.
  odd.addComponent<ToolKit_Analytics_Events>().AnalyticsEvents = static_cast<Events>(16);
  odd.setActive(true);
  EXPECT_EQ(rig.sdk().analytics().events().size(), before);
}

TEST(OstrelAnalyticsScreens, EveryShowSendsAndNothingBeforeInitialisationIsSentLater) {
  AdStackRig rig;
  GameObject& pause = rig.eng.createObject("Pause");
  // Added to an object that is already active, so this show happens before initialisation.
  pause.addComponent<ToolKit_Analytics_Events>().AnalyticsEvents = Events::PauseScreen;
  ASSERT_FALSE(rig.analytics->isAnalyticsInitialized);  // shown too early: dropped
  ASSERT_TRUE(rig.runUntil([&] { return rig.analytics->isAnalyticsInitialized; }));
  rig.run(1);
  // Initialisation is over and more time has passed, so an event that had been queued instead of
  // dropped would be here by now.
  EXPECT_TRUE(names(rig).empty());
  // Two shows must give two events: repeats of the same screen are not merged.
  for (int i = 0; i < 2; ++i) {
    pause.setActive(false);
    pause.setActive(true);
  }
  EXPECT_EQ(names(rig), (std::vector<std::string>{"GamePasued_Screen", "GamePasued_Screen"}));
  EXPECT_TRUE(rig.facade->analyticsLoaded);
}

TEST(OstrelAnalyticsScreens, WithoutANetworkNoScreenEventIsSentAllRun) {
  AdStackRig rig(AdsBehaviour::Offline);
  rig.run(5);
  GameObject& menu = rig.eng.createObject("Menu");
  menu.addComponent<ToolKit_Analytics_Events>().AnalyticsEvents = Events::MenuScreen;
  // Called directly, without a screen component, to show that the level and score events are held
  // back by the same flag.
  rig.analytics->LevelNumber_Event(3);
  rig.analytics->Score_Event(10);
  EXPECT_TRUE(rig.sdk().analytics().events().empty());
  EXPECT_FALSE(rig.analytics->isAnalyticsInitialized);
  EXPECT_FALSE(rig.facade->analyticsLoaded);
}

// Parameter value as text, whichever type it holds. Default stream formatting keeps short decimals
// as written, so 0.4 becomes "0.4" and 3.14 becomes "3.14".
std::string text(const AnalyticsParameter& p) {
  std::ostringstream o;
  std::visit([&](const auto& v) { o << v; }, p.value);
  return o.str();
}

// The rest of the catalogue: the level and score events (gated) and the operations that send
// at once, with their log lines.
TEST(OstrelAnalyticsCatalogue, EventsCarryTheirParametersInOrder) {
  struct Case {
    const char* name;
    std::function<void(OstrelAnalytics&)> send;
    const char* logLine;  // null: none
    const char* event;
    std::vector<std::pair<std::string, std::string>> params;
    // The text comparison alone cannot tell the integer 7 from the string "7", so the position of
    // the stored type in the variant is checked too.
    int typeIndex;  // of the first parameter: 0 string, 1 64-bit integer, 2 double; -1 none
  };
  const std::vector<Case> cases = {
      {"level number",
       [](OstrelAnalytics& a) { a.LevelNumber_Event(7); },
       nullptr,
       "level_up",
       {{"level", "7"}},
       1},
      {"score",
       [](OstrelAnalytics& a) { a.Score_Event(1200); },
       nullptr,
       "post_score",
       {{"score", "1200"}},
       1},
      {"loading",
       [](OstrelAnalytics& a) { a.Loading_Screen_Event(); },
       nullptr,
       "Loading_Screen",
       {},
       -1},
      {"login",
       [](OstrelAnalytics& a) { a.AnalyticsLogin(); },
       "Logging a login event.",
       "login",
       {},
       -1},
      {"progress",
       [](OstrelAnalytics& a) { a.AnalyticsProgress(); },
       "Logging a progress event.",
       "progress",
       {{"percent", "0.4"}},
       2},
      {"post score",
       [](OstrelAnalytics& a) { a.AnalyticsScore(); },
       "Logging a post-score event.",
       "post_score",
       {{"score", "42"}},
       1},
      {"group join",
       [](OstrelAnalytics& a) { a.AnalyticsGroupJoin(); },
       "Logging a group join event.",
       "join_group",
       {{"group_id", "spoon_welders"}},
       0},
      {"level up",
       [](OstrelAnalytics& a) { a.AnalyticsLevelUp(); },
       "Logging a level up event.",
       "level_up",
       {{"level", "5"}, {"character", "mrspoon"}, {"hit_accuracy", "3.14"}},
       1},
  };
  AdStackRig rig;
  ASSERT_TRUE(rig.runUntil([&] { return rig.analytics->isAnalyticsInitialized; }));
  for (const Case& c : cases) {
    // A new capture for this row, so a line logged by an earlier row cannot satisfy it.
    LogCapture logs;
    c.send(*rig.analytics);
    // No frame runs between the send and this read, so the last event is the one this row caused.
    const AnalyticsEvent& e = rig.sdk().analytics().events().back();
    EXPECT_EQ(e.name, c.event) << c.name;
    ASSERT_EQ(e.parameters.size(), c.params.size()) << c.name;
    for (size_t i = 0; i < c.params.size(); ++i) {
      EXPECT_EQ(e.parameters[i].name, c.params[i].first) << c.name;
      EXPECT_EQ(text(e.parameters[i]), c.params[i].second) << c.name;
    }
    if (c.typeIndex >= 0) {
      EXPECT_EQ(static_cast<int>(e.parameters[0].value.index()), c.typeIndex) << c.name;
    }
    if (c.logLine) {
      EXPECT_TRUE(logs.contains(c.logLine)) << c.name;
    }
  }
  EXPECT_EQ(rig.sdk().analytics().userProperties().front(),
            (std::pair<std::string, std::string>{"sign_up_method", "Google"}));
  EXPECT_EQ(rig.sdk().analytics().sessionTimeout(), 1800);
}

TEST(OstrelAnalyticsPrivacy, TheFileHoldsNoIdentifierAndLogsHoldNoToken) {
  const auto dir =
      std::filesystem::temp_directory_path() /
      ("shiftbot-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // A failed ASSERT returns from the test before the clean-up at its end, so a folder from such a
  // run may still be there and its old events would be read as new.
  std::filesystem::remove_all(dir);
  AdStackRig rig(AdsBehaviour::Fill, 1.f, false);
  // The file is set and the log captured before the stack is built, so the start-up events and
  // lines are covered as well. The "state" folder is not created here.
  rig.sdk().analytics().setFile((dir / "state" / "analytics.jsonl").string());
  LogCapture logs;
  rig.buildStack();
  ASSERT_TRUE(rig.configured());
  rig.facade->Applovin_Show_Banner_Ad();
  rig.run(2);
  rig.analytics->GetToken();
  bool fetched = false;
  std::string instanceId;
  // The identifier arrives through a callback, so the test lets time pass and then asserts that it
  // came; without it there would be nothing to search for.
  rig.analytics->DisplayAnalyticsInstanceId([&](const SdkTask& t) {
    fetched = true;
    instanceId = t.result;
  });
  rig.run(1);
  ASSERT_TRUE(fetched);
  rig.analytics->Main_Menu_Screen_Event();

  std::ifstream in(dir / "state" / "analytics.jsonl");
  std::stringstream file;
  file << in.rdbuf();
  const std::string all = file.str();
  // Proves that events did reach the file. An empty or absent file would pass the searches for
  // identifiers below without showing anything.
  EXPECT_NE(all.find("\"name\":\"ad_impression\""), std::string::npos) << all;
  EXPECT_NE(all.find("{\"name\":\"Main_Menu_Screen\",\"params\":{},\"time\":"), std::string::npos)
      << all;
  const std::vector<std::string> secrets = {rig.analytics->deviceId,
                                            rig.ids->Applovin_Banner_adUnitId, instanceId};
  for (const std::string& s : secrets) {
    // An empty string is found at position 0 of any text, so it is stopped here with a clearer
    // failure than the searches would give.
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(all.find(s), std::string::npos) << s;
    for (const LogLine& l : logs.lines()) EXPECT_EQ(l.text.find(s), std::string::npos) << l.text;
  }
  EXPECT_TRUE(logs.contains("GetTokenAsync completed"));
  EXPECT_TRUE(logs.contains("App instance ID: ****"));
  std::filesystem::remove_all(dir);
}

TEST(OstrelAnalyticsMessaging, MessagesAreLoggedLineByLineAndHandlersGoWithTheComponent) {
  AdStackRig rig;
  ASSERT_TRUE(rig.runUntil([&] { return rig.analytics->isAnalyticsInitialized; }));
  rig.run(1);
  LogCapture logs;
  PushMessage m;
  m.hasNotification = true;
  m.notification = {"Sale", "Half price", "offers"};
  m.from = "sender";
  m.link = "https://example.org/x";
  m.data = {{"k", "v"}};
  // Delivery calls the handlers directly: the lines are expected in the log with no frame run in
  // between.
  rig.sdk().push().deliver(m);
  for (const char* line :
       {"Received a new message", "title: Sale", "body: Half price", "android channel_id: offers",
        "from: sender", "link: https://example.org/x", "data:", "  k: v"})
    EXPECT_TRUE(logs.contains(line)) << line;
  EXPECT_EQ(rig.sdk().push().topics(), std::vector<std::string>{"TestTopic"});
  EXPECT_EQ(rig.sdk().push().handlerCount(), 2);
  // The handlers belong to a component on this object. If they stayed registered after it, a later
  // message would call into a destroyed component, so the count has to fall from 2 to 0.
  rig.eng.destroy(rig.facade->gameObject());
  rig.eng.frame(AdStackRig::kFrame);
  EXPECT_EQ(rig.sdk().push().handlerCount(), 0);
}

}  // namespace
