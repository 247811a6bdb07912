// The gameplay scene played through the binary: the autopilot clears level 1 and the progress
// it earns is saved; scenario files read like sessions of play.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/Process.h"

using testsupport::runShiftbot;
using testsupport::TempDir;

namespace {

std::string value(const std::string& dump, const std::string& key) {
  std::smatch m;
  std::regex re("\"" + key + "\":\\{\"type\":\"(int|float)\",\"value\":([-0-9.e]+)\\}");
  return std::regex_search(dump, m, re) ? m[2].str() : "";
}

TEST(GameplayRun, AutopilotClearsLevelOneAndTheProgressIsSaved) {
  TempDir dir;
  std::string store = testsupport::levelOneStore(dir);
  auto run = runShiftbot({"--headless", "--scene", "Gameplay", "--autopilot", "--seconds", "600",
                          "--store", store, "--seed", "7"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      run.err, m, std::regex("stopped on the complete panel after [0-9.]+ s, score ([0-9]+)")))
      << run.err;
  const std::string score = m[1].str();
  EXPECT_GE(std::stoi(score), 500);

  auto dump = runShiftbot({"progress", "dump", "--store", store});
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  EXPECT_EQ(value(dump.out, "TotalCoins"), score) << dump.out;
  EXPECT_EQ(value(dump.out, "TotalLevelUnlockedCarrerMode"), "2") << dump.out;
  EXPECT_EQ(value(dump.out, "SelectedLvlCarrerMode1"), "1") << dump.out;
  for (const char* lock : {"SliderLockedValue0", "SliderLockedValue1", "SliderLockedValue2"})
    EXPECT_EQ(value(dump.out, lock), "0.5") << lock << "\n" << dump.out;
}

// A robot that only presses OK and waits loses the level, and the fail keeps nothing: no coins,
// no level unlocked, only what the first visit of the scene sets up.
TEST(GameplayRun, StandingStillFailsAndStoresNothingOfALevel) {
  TempDir dir;
  std::string store = testsupport::levelOneStore(dir);
  auto r = runShiftbot({"--headless", "--scene", "Gameplay", "--script",
                        SHIFTBOT_SOURCE_DIR "/scenarios/standing-still-fails.txt", "--store", store,
                        "--seed", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto dump = runShiftbot({"progress", "dump", "--store", store});
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  for (const char* key : {"TotalCoins", "Coins", "TotalLevelUnlockedCarrerMode",
                          "SelectedLvlCarrerMode1", "TotalModesUnlocked"})
    EXPECT_EQ(value(dump.out, key), "") << key << "\n" << dump.out;
  EXPECT_EQ(value(dump.out, "SelectedLevelCarrerMode"), "0") << dump.out;
}

TEST(GameplayRun, SeededAutopilotRunsPrintTheSameLog) {
  TempDir a, b;
  std::vector<std::string> args = {"--headless", "--scene", "Gameplay", "--autopilot", "--seconds",
                                   "60",         "--seed",  "7",        "--store"};
  auto argsA = args, argsB = args;
  argsA.push_back(testsupport::levelOneStore(a));
  argsB.push_back(testsupport::levelOneStore(b));
  auto ra = runShiftbot(argsA);
  auto rb = runShiftbot(argsB);
  ASSERT_EQ(ra.exitCode, 0) << ra.err;
  EXPECT_EQ(ra.err, rb.err);
}

TEST(GameplayRun, ScenarioFilesPass) {
  for (const auto& entry : std::filesystem::directory_iterator(SHIFTBOT_SOURCE_DIR "/scenarios")) {
    if (entry.path().extension() != ".txt") continue;
    TempDir dir;
    std::string store = testsupport::levelOneStore(dir);
    auto r = runShiftbot({"--headless", "--scene", "Gameplay", "--script", entry.path().string(),
                          "--store", store, "--seed", "1"});
    EXPECT_EQ(r.exitCode, 0) << entry.path() << "\n" << r.err;
  }
  // The menu's scripts start in the menu.
  for (const auto& entry :
       std::filesystem::directory_iterator(SHIFTBOT_SOURCE_DIR "/scenarios/menu")) {
    if (entry.path().extension() != ".txt") continue;
    TempDir dir;
    std::string store = testsupport::levelOneStore(dir);
    auto r = runShiftbot({"--headless", "--scene", "Toolkit_MainMenu", "--script",
                          entry.path().string(), "--store", store, "--seed", "1"});
    EXPECT_EQ(r.exitCode, 0) << entry.path() << "\n" << r.err;
  }
}

}  // namespace

namespace {

TEST(GameplayRun, TheMenuPlaysTheLevelChosenOnTheGrid) {
  TempDir dir;
  std::string store = testsupport::levelOneStore(dir);
  for (const char* key : {"SelectedLvlCarrerMode1", "SelectedLvlCarrerMode2", "TotalModesUnlocked"}) {
    auto set = runShiftbot({"progress", "set", key, "int",
                            std::string(key) == "TotalModesUnlocked" ? "2" : "1", "--store", store});
    ASSERT_EQ(set.exitCode, 0) << set.err;
  }
  std::string script = dir.write("menu.txt",
                                 "frames 1\n"
                                 "click Canvas/MainMenuPanel/Play\n"
                                 "frames 1\n"
                                 "click Canvas/ModeSelectionPanel/CarrerMode\n"
                                 "frames 1\n"
                                 "expect active Canvas/LevelSelectionPanel true\n"
                                 "click Canvas/LevelSelectionPanel/Level3\n"
                                 "seconds 1\n"
                                 "expect store SelectedLevelCarrerMode 2\n"
                                 "expect store Mode 0\n"
                                 "expect panel objective\n"
                                 "expect text Canvas/ObjectivePanel/Objective "
                                 "\"Bring the block down: 1000 points.\"\n");
  auto r = runShiftbot({"--headless", "--scene", "Toolkit_MainMenu", "--script", script, "--store",
                        store, "--seed", "1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;

  // A vehicle mode through its button: the mode is stored with the level.
  std::string car = dir.write("car.txt",
                              "frames 1\n"
                              "click Canvas/MainMenuPanel/Play\n"
                              "frames 1\n"
                              "click Canvas/ModeSelectionPanel/CarMode\n"
                              "frames 1\n"
                              "click Canvas/LevelSelectionPanel/Level1\n"
                              "seconds 1\n"
                              "expect store Mode 1\n"
                              "expect store SelectedLevelCarMode 0\n"
                              "expect text Canvas/ObjectivePanel/Objective "
                              "\"Wreck the traffic: 450 points.\"\n");
  r = runShiftbot({"--headless", "--scene", "Toolkit_MainMenu", "--script", car, "--store", store,
                   "--seed", "1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace

namespace {

// Going on from level to level: Next is pressed once per win, so the stored level index follows
// the wins; seed 3 once left a live soldier standing behind a dead one, and the autopilot shot
// the body in front for ever.
TEST(GameplayRun, AutopilotNextPlaysLevelAfterLevel) {
  TempDir dir;
  std::string store = testsupport::levelOneStore(dir);
  auto coins = runShiftbot({"progress", "set", "TotalCoins", "int", "1000", "--store", store});
  ASSERT_EQ(coins.exitCode, 0) << coins.err;
  auto run = runShiftbot({"--headless", "--scene", "Gameplay", "--autopilot", "--autopilot-next",
                          "--seconds", "60", "--store", store, "--seed", "3"});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  // The store: at least two levels won, and the level to play is the one after the last won.
  auto dump = runShiftbot({"progress", "dump", "--store", store});
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  const std::string unlocked = value(dump.out, "TotalLevelUnlockedCarrerMode");
  ASSERT_FALSE(unlocked.empty()) << "no level won\n" << dump.out << run.err.substr(0, 4000);
  const int wonByStore = std::stoi(unlocked) - 1;
  EXPECT_GE(wonByStore, 2) << dump.out;
  EXPECT_EQ(value(dump.out, "SelectedLevelCarrerMode"), std::to_string(wonByStore)) << dump.out;

  // The log: each level won once, in order, with one press of Next each.
  int won = 0;
  const std::regex wonLine("Autopilot: level ([0-9]+) won with score ([0-9]+)");
  for (auto it = std::sregex_iterator(run.err.begin(), run.err.end(), wonLine);
       it != std::sregex_iterator(); ++it) {
    ++won;
    EXPECT_EQ((*it)[1].str(), std::to_string(won)) << run.err;
  }
  EXPECT_EQ(won, wonByStore) << run.err.substr(0, 4000);
  int presses = 0;
  for (size_t at = run.err.find("Autopilot: pressing Next."); at != std::string::npos;
       at = run.err.find("Autopilot: pressing Next.", at + 1))
    ++presses;
  EXPECT_EQ(presses, won) << run.err.substr(0, 4000);
}

}  // namespace

// A first start played by the autopilot as a person would: splash, intro, the tutorial, the
// menu's Play, and on into the levels.
TEST(GameplayRun, AutopilotPlaysOnFromTheFirstScene) {
  TempDir dir;
  const std::string store = dir.file("progress.sqlite3");
  auto run = runShiftbot({"--headless", "--autopilot", "--autopilot-next", "--seconds", "240",
                          "--store", store, "--seed", "2"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("Autopilot: pressing Play."), std::string::npos)
      << run.err.substr(0, 4000);
  auto dump = runShiftbot({"progress", "dump", "--store", store});
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  EXPECT_EQ(value(dump.out, "TutorialDone"), "1") << dump.out;
  EXPECT_EQ(value(dump.out, "FirstTime"), "1") << dump.out;
  // The tutorial's 4500, and what the levels after it paid on top.
  const std::string coins = value(dump.out, "TotalCoins");
  ASSERT_FALSE(coins.empty()) << dump.out;
  EXPECT_GT(std::stoi(coins), 4500) << dump.out;
  const std::string unlocked = value(dump.out, "TotalLevelUnlockedCarrerMode");
  ASSERT_FALSE(unlocked.empty()) << "no level won\n" << dump.out << run.err.substr(0, 4000);
  EXPECT_GE(std::stoi(unlocked), 2) << dump.out;
}
