// The game's opening as the binary plays it: a first start through consent, the intro without
// a skip and on to the tutorial; later starts through the splash bar and a skippable intro to
// the menu.
#include <gtest/gtest.h>

#include <string>

#include "support/Process.h"

using testsupport::runShiftbot;
using testsupport::TempDir;

namespace {

// Runs the program itself and judges it by its exit code, its log on the error stream and the
// values it leaves in the store. Each test keeps a database file in its own temporary directory,
// seeds it with `progress set` where a later start is wanted, and then plays headless on autopilot
// or from a script. This helper reads a value back with `progress get` and strips the trailing
// newlines and spaces, so that it compares equal to plain text such as "1". It does not look at
// the exit code.
std::string stored(const std::string& store, const char* key) {
  auto r = runShiftbot({"progress", "get", key, "--store", store});
  std::string out = r.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Where `line` first appears in the log; npos when it does not.
size_t at(const std::string& log, const char* line) {
  return log.find(line);
}

TEST(StartFlowTest, AFirstStartPassesConsentAndAnUnskippableIntroToTheTutorial) {
  TempDir dir;
  // Nothing is written to this path beforehand, which is what makes the run a first start.
  const std::string store = dir.file("progress.sqlite3");
  auto run = runShiftbot(
      {"--headless", "--autopilot", "--seconds", "30", "--store", store, "--seed", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string& log = run.err;
  const size_t consent = at(log, "Consent Obtained By The User");
  const size_t intro = at(log, "Intro cutscene playing for the first time.");
  const size_t left = at(log, "Intro done; loading Gameplay.");
  // These must come before the order checks: npos is the largest size_t, so a missing later line
  // would still pass EXPECT_LT.
  ASSERT_NE(consent, std::string::npos) << log;
  ASSERT_NE(intro, std::string::npos) << log;
  ASSERT_NE(left, std::string::npos) << log;
  EXPECT_LT(consent, intro);
  EXPECT_LT(intro, left);
  EXPECT_EQ(at(log, "it can be skipped"), std::string::npos);
  EXPECT_EQ(at(log, "Splash: consent given before"), std::string::npos);
  EXPECT_NE(at(log, "Quality "), std::string::npos) << "the start-up settings were applied";
  for (const char* key : {"concent", "FirstTimeCutScene", "ModeUnlocked0"})
    EXPECT_EQ(stored(store, key), "1") << key;
  const std::string quality = stored(store, "Quality");
  // std::stoi throws on an empty string, so a missing value has to stop the test here.
  ASSERT_FALSE(quality.empty());
  // The level depends on the memory the program finds, so only the range from 0 to 3 is checked.
  EXPECT_GE(std::stoi(quality), 0);
  EXPECT_LE(std::stoi(quality), 3);
}

TEST(StartFlowTest, LaterStartsGoThroughTheSplashBarAndASkippableIntroToTheMenu) {
  // The steps of a script run in order on one clock. The first reaches the intro by 2.3 seconds,
  // clicks the skip and has 1.8 seconds to leave. The second clicks nothing: after 3 and then 11
  // seconds the intro must have ended by itself, gone to gameplay because the tutorial is not
  // done, and stored that it was seen.
  const struct {
    const char* name;
    int tutorialDone, firstTimeCutScene;
    const char* script;
  } cases[] = {
      {"the tutorial done: skip to the menu", 1, 1,
       "seconds 2.3\n"
       "expect log Splash: consent given before; loading.\n"
       "expect log Intro cutscene playing; it can be skipped.\n"
       "expect active Canvas/Skip true\n"
       "expect active Canvas/SkipAd false\n"
       "click Canvas/Skip\n"
       "seconds 1.8\n"
       "expect log Intro done; loading Toolkit_MainMenu.\n"},
      // Left during its first viewing, the intro is shown again without a skip.
      {"the first viewing was left early", 0, 0,
       "seconds 3\n"
       "expect log Intro cutscene playing for the first time.\n"
       "expect active Canvas/Skip false\n"
       "expect active Canvas/CutScene true\n"
       "seconds 11\n"
       "expect log Intro done; loading Gameplay.\n"
       "expect store FirstTimeCutScene 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string store = dir.file("progress.sqlite3");
    // Every pair must have the same type, const char* and int, or the braced list would not
    // compile. Each value is written by a separate run of the program, before the game starts.
    for (auto [key, value] : {std::pair{"concent", 1}, std::pair{"TutorialDone", c.tutorialDone},
                              std::pair{"FirstTimeCutScene", c.firstTimeCutScene}})
      ASSERT_EQ(
          runShiftbot({"progress", "set", key, "int", std::to_string(value), "--store", store})
              .exitCode,
          0);
    const std::string script = dir.write("later.txt", c.script);
    auto run = runShiftbot({"--headless", "--script", script, "--store", store, "--seed", "1"});
    // The script's expectations are checked inside the run and reach this test only through the
    // exit code, so both streams are printed on failure.
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(at(run.err, "Consent Form is showing"), std::string::npos);
  }
}

TEST(StartFlowTest, ThePrivacyPanelIsAcceptedOnceAndItsLinkOnlyLoggedHeadless) {
  TempDir dir;
  const std::string store = dir.file("progress.sqlite3");
  // Stored consent takes the start past the consent form. The privacy key is left unset, so the
  // panel still has to appear.
  ASSERT_EQ(runShiftbot({"progress", "set", "concent", "int", "1", "--store", store}).exitCode, 0);
  // Read is clicked before Accept, because accepting hides the panel that holds both buttons. The
  // store key contains spaces and is therefore quoted in the script.
  const std::string first = dir.write("accept.txt",
                                      "seconds 2.5\n"
                                      "expect active Canvas/PrivacyPolicy true\n"
                                      "click Canvas/PrivacyPolicy/Read\n"
                                      "expect log Headless: not opening https://\n"
                                      "click Canvas/PrivacyPolicy/Accept\n"
                                      "expect active Canvas/PrivacyPolicy false\n"
                                      "expect store \"Privacy Policy Accepted\" 1\n");
  auto a = runShiftbot({"--headless", "--script", first, "--store", store, "--seed", "1"});
  EXPECT_EQ(a.exitCode, 0) << a.out << a.err;
  const std::string again = dir.write("again.txt",
                                      "seconds 2.5\n"
                                      "expect active Canvas/PrivacyPolicy false\n");
  // Uses the same store file as the first run, so the panel stays hidden only if the acceptance
  // was saved to disk.
  auto b = runShiftbot({"--headless", "--script", again, "--store", store, "--seed", "1"});
  EXPECT_EQ(b.exitCode, 0) << b.out << b.err;
}

}  // namespace
