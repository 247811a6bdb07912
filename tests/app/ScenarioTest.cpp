// Scenario commands against a small scene, in process.
#include <gtest/gtest.h>

#include <sstream>

#include "app/Scenario.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "progress/ProgressStore.h"

using namespace engine;

namespace {

// Counts presses of the fire key and shows them in a text.
class KeyWatcher : public Behaviour {
 public:
  // May be unset: update() counts presses either way and writes the text only when there is a
  // label.
  Ref<Text> label;
  int downs = 0;
  void update() override {
    // getKeyDown is true on the frame a key goes down, not while it is held, so a key kept down
    // over two frames adds one.
    if (engine().input().getKeyDown(key::A)) ++downs;
    if (label) label->text = "downs " + std::to_string(downs);
  }
};

struct ScenarioTest : ::testing::Test {
  // The store is reached through static calls, not through the fixture, so it is installed anew
  // before each test. UnmetExpectationsSayWhatAndWhere counts on Mode having no value.
  void SetUp() override {
    ProgressStore::install(nullptr);
    auto& canvas = eng.createObject("Canvas");
    auto& ok = eng.createObject("Ok", &canvas.transform());
    button = &ok.addComponent<Button>();
    button->onClick.addListener([this] { ++clicks; });
    auto& label = eng.createObject("Label", &canvas.transform());
    auto& text = label.addComponent<Text>();
    eng.createObject("Watcher").addComponent<KeyWatcher>().label = &text;
  }

  // Parses and runs a script on the fixture's engine and returns what runScenario returned: 0 when
  // every line went through, 1 when one failed. A parse error fails the test but does not stop the
  // run. Scene and input state carry over between calls in one test, while `dumped` is replaced
  // each time.
  int run(const std::string& script, std::string* errOut = nullptr) {
    app::ParsedScenario p = app::parseScenario(script, "t.txt");
    EXPECT_TRUE(p.errors.empty()) << (p.errors.empty() ? "" : p.errors[0]);
    std::ostringstream out, err;
    // Frames are stepped at 1/60 s to agree with the rate of 60 given beside them. Nothing is
    // recorded here, so the recorder is null and the frame counter that goes with it is left
    // empty.
    app::ScenarioContext ctx{eng, [this](long long n) {
                               for (long long i = 0; i < n; ++i) eng.frame(1.f / 60);
                             },
                             60, out, &logLines, nullptr, {}};
    int rc = app::runScenario(p, "t.txt", ctx, err);
    if (errOut) *errOut = err.str();
    dumped = out.str();
    return rc;
  }

  Engine eng;
  Button* button = nullptr;
  int clicks = 0;
  // What `expect log` searches. It is fixed text: nothing in the fixture adds the engine's own log
  // to it.
  std::vector<std::string> logLines{"Level 3 started"};
  std::string dumped;
};

TEST_F(ScenarioTest, KeysClicksTextsAndStoreReadLikeASession) {
  ProgressStore::current().setInt("TotalCoins", 120);
  ProgressStore::current().setFloat("Music", 0.5f);
  // 97 is the character code of `a`, so the key goes down by one spelling and up by the other. The
  // first press is held for two frames and counts once; after the release the second press makes
  // it "downs 2". The text is expected both quoted and as bare words, and an object that does not
  // exist reads as not active.
  EXPECT_EQ(run("frames 1\n"
                "key down a\n"
                "frames 2\n"
                "key up 97\n"
                "frames 1\n"
                "key down 97\n"
                "frames 1\n"
                "expect text Canvas/Label \"downs 2\"\n"
                "expect text Canvas/Label downs 2\n"
                "click Canvas/Ok\n"
                "expect store TotalCoins 120\n"
                "expect store Music 0.5\n"
                "expect active Canvas/Ok true\n"
                "expect active Canvas/Nothing false\n"
                "expect log Level 3\n"
                "dump tree\n"),
            0);
  EXPECT_EQ(clicks, 1);
  // The two leading spaces are the indent of a child, since Label sits one level below Canvas.
  EXPECT_NE(dumped.find("  Label text=\"downs 2\""), std::string::npos) << dumped;
}

TEST_F(ScenarioTest, ClickPressesOnlyActiveInteractableButtons) {
  // A click on a button that cannot be pressed is no error: the script still returns 0 and only
  // the listener's count shows that nothing happened.
  button->interactable = false;
  EXPECT_EQ(run("click Canvas/Ok\n"), 0);
  button->interactable = true;
  // The button itself stays active and interactable; switching off its parent is enough to keep
  // the click from reaching it.
  eng.find("Canvas")->setActive(false);
  EXPECT_EQ(run("click Canvas/Ok\n"), 0);
  EXPECT_EQ(clicks, 0);
  std::string err;
  // Unlike a button that is merely off, a path that leads to no object fails the script, and the
  // message carries the script's name and line.
  EXPECT_EQ(run("click Canvas/Missing\n", &err), 1);
  EXPECT_NE(err.find("t.txt:1: click: no object at Canvas/Missing"), std::string::npos) << err;
}

TEST_F(ScenarioTest, UnmetExpectationsSayWhatAndWhere) {
  struct Case {
    std::string script;
    std::string message;
  };
  // The first script needs its one frame, because the label gets its "downs 0" from the watcher's
  // update. No case presses a key, so the count stays 0 although all of them share one engine.
  const Case cases[] = {
      {"frames 1\nexpect text Canvas/Label \"downs 9\"\n",
       "t.txt:2: expect text: expected \"downs 9\", got \"downs 0\""},
      {"expect active Canvas/Ok false\n", "t.txt:1: expect active: expected false, got true"},
      {"expect log Boss\n", "t.txt:1: expect log: expected a log line containing \"Boss\""},
      {"expect store Mode 1\n", "t.txt:1: expect store: expected 1, got no value"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(run(c.script, &err), 1) << c.script;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST(ScenarioParse, ReportsEveryBadLineWithItsNumber) {
  auto p = app::parseScenario(
      "seconds 1\n\n  # only a comment\nframes\nexpect text \"unclosed\nfly away\nframes 2 3\n",
      "f");
  ASSERT_EQ(p.errors.size(), 4u);
  EXPECT_NE(p.errors[0].find("f:4: malformed line"), std::string::npos) << p.errors[0];
  EXPECT_NE(p.errors[1].find("f:5: unclosed quote"), std::string::npos) << p.errors[1];
  EXPECT_NE(p.errors[2].find("f:6: unknown command \"fly\""), std::string::npos) << p.errors[2];
  EXPECT_NE(p.errors[3].find("f:7: malformed line"), std::string::npos) << p.errors[3];
  // Only `seconds 1` is kept; comments, blanks and refused lines leave no entry.
  EXPECT_EQ(p.lines.size(), 1u);
}

TEST(ScenarioParse, FrameAndTimeCountsStayInRange) {
  struct Case {
    std::string line;
    bool ok;
  };
  // Frame counts end at 4294967295, the largest unsigned 32-bit value, and one more is refused.
  // The 20-digit count does not fit 64 bits either and must be refused, not wrapped into range.
  // Seconds may be fractions up to 10000000; 1e39 is beyond what a float can hold, and nan and the
  // infinities are no length of time.
  const Case cases[] = {
      {"frames 0", true},
      {"frames 4294967295", true},
      {"frames 4294967296", false},
      {"frames 9223372036854775807", false},
      {"frames 99999999999999999999", false},
      {"frames -1", false},
      {"frames 1.5", false},
      {"frames +3", false},
      {"seconds 0", true},
      {"seconds 2.5", true},
      {"seconds 10000000", true},
      {"seconds 10000001", false},
      {"seconds 1e30", false},
      {"seconds 1e39", false},
      {"seconds -0.5", false},
      {"seconds nan", false},
      {"seconds inf", false},
      {"seconds -inf", false},
  };
  for (const Case& c : cases) {
    auto p = app::parseScenario(c.line + "\n", "f");
    EXPECT_EQ(p.errors.empty(), c.ok) << c.line;
    // The check above does not end the test, so errors[0] is read only when there is one.
    if (!c.ok && !p.errors.empty()) {
      // The message quotes the value as written.
      const std::string value = c.line.substr(c.line.find(' ') + 1);
      EXPECT_NE(p.errors[0].find("got \"" + value + "\""), std::string::npos) << p.errors[0];
      EXPECT_NE(p.errors[0].find("f:1: "), std::string::npos) << p.errors[0];
    }
  }
}

}  // namespace
