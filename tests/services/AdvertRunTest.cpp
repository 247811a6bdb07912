// The advert stand-ins through the binary: every ads setting still lets the autopilot clear a
// level, and the consent screen can be passed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Process.h"

using testsupport::readFile;
using testsupport::runShiftbot;
using testsupport::levelOneStore;
using testsupport::TempDir;

namespace {

TEST(AdvertRun, EveryAdsSettingLetsTheAutopilotClearLevelOne) {
  struct Case {
    const char* ads;
    bool impressions;  // "ad_impression" lines in the analytics file
    bool screens;      // screen events there
  };
  // "nofill" has a network but no adverts, so screen events are written without impressions.
  // "offline" must write neither, yet the level still has to be cleared.
  const Case cases[] = {{"fill", true, true}, {"nofill", false, true}, {"offline", false, false}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string store = levelOneStore(dir);
    // The fixed seed keeps the run repeatable, and the store sits in a temporary directory, so no
    // progress passes from one case to the next.
    auto run = runShiftbot({"--headless", "--scene", "Gameplay", "--autopilot", "--seconds", "600",
                            "--store", store, "--seed", "7"},
                           {std::string("SHIFTBOT_ADS=") + c.ads});
    ASSERT_EQ(run.exitCode, 0) << c.ads << "\n" << run.err;
    EXPECT_NE(run.err.find("stopped on the complete panel"), std::string::npos) << c.ads << "\n"
                                                                                << run.err;
    // Read from the same temporary directory as the store, after the process has exited.
    const std::string events = readFile(dir.file("analytics.jsonl"));
    EXPECT_EQ(events.find("\"name\":\"ad_impression\"") != std::string::npos, c.impressions)
        << c.ads << "\n"
        << events;
    EXPECT_EQ(events.find("{\"name\":\"GameComplete_Screen\",\"params\":{}") != std::string::npos,
              c.screens)
        << c.ads << "\n"
        << events;
  }
}

// Covers both ways to set the value. Each must end with exit code 2 and name its own source, the
// environment variable or the option, in the message.
TEST(AdvertRun, ABadAdsSettingIsRefusedWithTheValueQuoted) {
  auto env = runShiftbot({"--headless", "--seconds", "1"}, {"SHIFTBOT_ADS=lots"});
  EXPECT_EQ(env.exitCode, 2);
  EXPECT_NE(env.err.find("SHIFTBOT_ADS: 'lots' is not one of fill, nofill, offline, slow"),
            std::string::npos)
      << env.err;
  // "Fill" differs from an accepted value only in its capital letter, so matching is
  // case-sensitive.
  auto option = runShiftbot({"--headless", "--seconds", "1", "--ads", "Fill"});
  EXPECT_EQ(option.exitCode, 2);
  EXPECT_NE(option.err.find("--ads: 'Fill'"), std::string::npos) << option.err;
}

TEST(AdvertRun, TheConsentScreenIsPassedAndItsAnswerStored) {
  struct Case {
    const char* ads;
    const char* script;
    const char* concent;
  };
  // Both scripts wait 5.5 seconds before looking for the dialog. Offline, the log line about the
  // form still appears while the dialog stays inactive, so there is nothing to click and no answer
  // to store.
  const Case cases[] = {
      {"fill",
       "seconds 5.5\n"
       "expect active AdStack/AdCanvas/ConsentDialog true\n"
       "click AdStack/AdCanvas/ConsentDialog/Consent\n"
       "seconds 0.5\n"
       "expect log Consent Obtained By The User\n"
       "expect store MobileControls 1\n",
       "1"},
      {"offline",
       "seconds 5.5\n"
       "expect log Consent Form is showing\n"
       "expect active AdStack/AdCanvas/ConsentDialog false\n"
       "expect exists ConsentScreen false\n",
       "0"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string store = dir.file("progress.sqlite3");
    const std::string script = dir.write("consent.txt", c.script);
    auto run = runShiftbot(
        {"--headless", "--script", script, "--store", store, "--seed", "1", "--ads", c.ads});
    ASSERT_EQ(run.exitCode, 0) << c.ads << "\n" << run.err;
    // A second process reads the answer back, which proves that it reached the store file and was
    // not just held in memory.
    auto got = runShiftbot({"progress", "get", "concent", "--store", store});
    // Nothing stored reads as no value at all.
    EXPECT_EQ(got.out.find('1') != std::string::npos, std::string(c.concent) == "1")
        << c.ads << ": " << got.out << got.err;
  }
}

}  // namespace
