// The game binary as a person runs it: headless runs, scenario scripts, the progress command.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/Process.h"

using testsupport::readFile;
using testsupport::runProcess;
using testsupport::runShiftbot;
using testsupport::TempDir;

namespace {

// Three processes touch the same file, so each value must come from disk and not from memory. The
// last reader is the sqlite3 shell, which uses none of the game's code; this fixes the table name
// progress and its columns key, type and value as a format others can read.
TEST(CliTest, ProgressSetThenGetInANewProcessAndReadableBySqlite) {
  TempDir dir;
  std::string store = dir.file("save.sqlite3");
  auto set = runShiftbot({"progress", "set", "TotalCoins", "int", "123", "--store", store});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  auto get = runShiftbot({"progress", "get", "TotalCoins", "--store", store});
  ASSERT_EQ(get.exitCode, 0) << get.err;
  EXPECT_EQ(get.out, "123\n");
  // The shell check runs only where the tool is installed at this path. Elsewhere the test rests
  // on set and get alone.
  if (std::filesystem::exists("/usr/bin/sqlite3")) {
    auto q = runProcess(
        {"/usr/bin/sqlite3", store, "SELECT type, value FROM progress WHERE key='TotalCoins'"});
    EXPECT_EQ(q.exitCode, 0) << q.err;
    // The shell's default list output joins columns with a bar, so type int and value 123 print as
    // int|123.
    EXPECT_EQ(q.out, "int|123\n");
  }
}

TEST(CliTest, HeadlessRunMovesAGarbageStoreAsideAndKeepsItsBytes) {
  TempDir dir;
  // The control bytes at the end make the later comparison one of exact bytes, not just of
  // readable text.
  const std::string garbage = "this is not a database\x01\x02\x03";
  std::string store = dir.write("progress.sqlite3", garbage);
  auto r = runShiftbot({"--headless", "--seconds", "2", "--store", store, "--seed", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string moved;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    std::string name = e.path().filename().string();
    // Only this part of the new name is relied on; whatever else the name holds may change freely.
    if (name.find("not-a-store") != std::string::npos) moved = e.path().string();
  }
  // This has to stop the test: an empty path would be found in every line below, and the check for
  // the moved path would then prove nothing.
  ASSERT_FALSE(moved.empty()) << r.err;
  EXPECT_EQ(readFile(moved), garbage);
  // One error line names both paths.
  bool named = false;
  std::istringstream lines(r.err);
  // rfind with position 0 matches only at the start of the line. Both paths must stand in that
  // same line, so two separate messages would not do.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("error:", 0) == 0 && line.find(store) != std::string::npos &&
        line.find(moved) != std::string::npos)
      named = true;
  EXPECT_TRUE(named) << r.err;
  // The fresh store at the old path works.
  auto set = runShiftbot({"progress", "set", "Mode", "int", "2", "--store", store});
  EXPECT_EQ(set.exitCode, 0) << set.err;
}

// The comment line counts too: the failing expect is the third line of the script, hence :3: in
// the message. TotalCoins was never set in this new store, so the message reports no value instead
// of a number.
TEST(CliTest, ScenarioWithAFailingExpectExitsOneAndNamesTheLine) {
  TempDir dir;
  std::string script = dir.write("s.txt",
                                 "# a comment\n"
                                 "seconds 0.5\n"
                                 "expect store TotalCoins 5\n"
                                 "seconds 1\n");
  auto r = runShiftbot(
      {"--headless", "--script", script, "--store", dir.file("p.sqlite3"), "--seed", "3"});
  // Exit code 1 means the script ran and an expectation failed. A script that cannot be parsed
  // gives 2, as the next test shows.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(script + ":3: expect store: expected 5, got no value"), std::string::npos)
      << r.err;
}

TEST(CliTest, MalformedScriptIsRejectedBeforeAnythingRuns) {
  TempDir dir;
  std::string script = dir.write("s.txt",
                                 "seconds 1\n"
                                 "jump high\n"
                                 "seconds lots\n"
                                 "key down notakey\n"
                                 "expect active A maybe\n");
  auto r = runShiftbot({"--headless", "--script", script, "--store", dir.file("p.sqlite3")});
  EXPECT_EQ(r.exitCode, 2);
  for (const char* line : {":2: unknown command", ":3: seconds", ":4: key down", ":5: expect active"})
    EXPECT_NE(r.err.find(script + line), std::string::npos) << line << "\n" << r.err;
  // Nothing ran: not even the first scene started.
  EXPECT_EQ(r.err.find("placeholder"), std::string::npos) << r.err;
}

TEST(CliTest, HeadlessWalksTheSceneListAndStartsAtAChosenScene) {
  TempDir dir;
  std::string store = dir.file("p.sqlite3");
  // A first start: splash, intro, then the gameplay scene, where the tutorial shows its first
  // step and waits for the player. Consent was given before; the consent screen has its own
  // tests.
  ASSERT_EQ(runShiftbot({"progress", "set", "concent", "int", "1", "--store", store}).exitCode, 0);
  auto all = runShiftbot({"--headless", "--seconds", "30", "--store", store, "--seed", "1"});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  // These are matched letter by letter against the log, odd spellings included; tidying one here
  // without the matching log call breaks the test.
  for (const char* seen : {"Splash: consent given before; loading.",
                           "Intro cutscene playing for the first time.",
                           "Intro done; loading Gameplay.", "starting at scene 0",
                           "info: check\n", "info: chcek\n"})
    EXPECT_NE(all.err.find(seen), std::string::npos) << seen << "\n" << all.err;
  // The intro leads straight to the gameplay scene, so the menu must not have opened on the way.
  EXPECT_EQ(all.err.find("Main menu open"), std::string::npos) << all.err;

  // A scene can be given by name or by index, and the log line shows both. That pins the order of
  // the scene list: Gameplay is 3 and Toolkit_MainMenu is 2.
  auto byName = runShiftbot({"--headless", "--seconds", "0.1", "--scene", "Gameplay", "--store", store});
  EXPECT_NE(byName.err.find("scene 3 \"Gameplay\""), std::string::npos) << byName.err;
  auto byIndex = runShiftbot({"--headless", "--seconds", "0.1", "--scene", "2", "--store", store});
  EXPECT_NE(byIndex.err.find("scene 2 \"Toolkit_MainMenu\""), std::string::npos) << byIndex.err;
  auto unknown = runShiftbot({"--headless", "--scene", "Moon", "--store", store});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("no scene 'Moon'"), std::string::npos);
}

// Each run gets its own new store, so the second does not start from progress saved by the first.
// Equal logs also mean that the store's path must not be printed in a normal run.
TEST(CliTest, SeededRunsPrintTheSameLog) {
  TempDir dir;
  auto a = runShiftbot({"--headless", "--seconds", "3", "--seed", "7", "--store", dir.file("a")});
  auto b = runShiftbot({"--headless", "--seconds", "3", "--seed", "7", "--store", dir.file("b")});
  ASSERT_EQ(a.exitCode, 0);
  // Two empty logs would compare equal, so there has to be some output first.
  EXPECT_FALSE(a.err.empty());
  EXPECT_EQ(a.err, b.err);
}

TEST(CliTest, BadOptionsAreUsageErrorsThatNameTheValue) {
  struct Case {
    std::vector<std::string> args;
    std::string named;  // what the message must quote
  };
  // Several values sit just past a limit: 18446744073709551616 is 2 to the power 64, one more than
  // an unsigned 64-bit seed can hold. Others, such as ' 5', '5s' and '1 ', have a number that a
  // lenient parser would accept, so the whole text must be checked. Where the value is absent, the
  // message names the option instead.
  const Case cases[] = {
      {{"--seconds", "-1"}, "'-1'"},
      {{"--seconds", "1e30"}, "'1e30'"},
      {{"--seconds", "10000001"}, "'10000001'"},
      {{"--seconds", "nan"}, "'nan'"},
      {{"--seconds", "inf"}, "'inf'"},
      {{"--seconds", " 5"}, "' 5'"},
      {{"--seconds", "5s"}, "'5s'"},
      {{"--fps", "0"}, "'0'"},
      {{"--fps", "1001"}, "'1001'"},
      {{"--fps", "nan"}, "'nan'"},
      {{"--fps", "-60"}, "'-60'"},
      {{"--seed", "x"}, "'x'"},
      {{"--seed", "-1"}, "'-1'"},
      {{"--seed", "18446744073709551616"}, "'18446744073709551616'"},
      {{"--seed", "1 "}, "'1 '"},
      {{"--bogus"}, "'--bogus'"},
      {{"--store"}, "--store"},
      {{"--autopilot-mode", "carmode"}, "'carmode'"},
      {{"--autopilot-mode", ""}, "''"},
      {{"--autopilot-mode"}, "--autopilot-mode"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = runShiftbot(args);
    EXPECT_EQ(r.exitCode, 2) << c.named;
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << c.named;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.named << "\n" << r.err;
  }
}

// Texts such as ' 3', '03' and '+3' would all turn into the valid index 3 in a lenient parser, and
// '-0' into 0. Only the plain digits or the exact name count, upper and lower case included.
TEST(CliTest, SceneMustBeNamedExactly) {
  TempDir dir;
  const std::string store = dir.file("p.sqlite3");
  for (const char* scene : {" 3", "3 ", "03", "+3", "-0", "4", "99999999999", " Gameplay",
                            "gameplay"}) {
    auto r = runShiftbot({"--headless", "--seconds", "0.1", "--scene", scene, "--store", store});
    EXPECT_EQ(r.exitCode, 2) << "'" << scene << "'";
    // The message repeats the argument unchanged, so a stray space is visible between the quotes.
    EXPECT_NE(r.err.find(std::string("no scene '") + scene + "'"), std::string::npos)
        << "'" << scene << "'\n" << r.err;
  }
}

TEST(CliTest, ScriptThatIsNotAReadableFileOrHasBadCountsIsRefused) {
  TempDir dir;
  const std::string store = dir.file("p.sqlite3");
  struct Case {
    std::string script;  // a path
    std::string named;
  };
  // The files are written while this array is built, so they exist before the first run;
  // missing.txt is only a path and is never created. 4294967296 is 2 to the power 32 and would
  // wrap to 0 in a 32-bit count. 9223372036854775807 still fits a signed 64-bit number, yet is
  // refused as well.
  const Case cases[] = {
      {dir.path(), "cannot read script '" + dir.path() + "': it is a folder"},
      {dir.file("missing.txt"), "cannot read script '" + dir.file("missing.txt") + "'"},
      {dir.write("f1.txt", "frames 4294967296\n"), "\"4294967296\""},
      {dir.write("f2.txt", "frames 9223372036854775807\n"), "\"9223372036854775807\""},
      {dir.write("f3.txt", "frames -1\n"), "\"-1\""},
      {dir.write("s1.txt", "seconds 1e30\n"), "\"1e30\""},
      {dir.write("s2.txt", "seconds -2\n"), "\"-2\""},
      {dir.write("s3.txt", "seconds nan\n"), "\"nan\""},
      {dir.write("s4.txt", "seconds inf\n"), "\"inf\""},
      {dir.write("s5.txt", "seconds 10000001\n"), "\"10000001\""},
  };
  for (const Case& c : cases) {
    auto r = runShiftbot({"--headless", "--script", c.script, "--store", store});
    EXPECT_EQ(r.exitCode, 2) << c.script;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.named << "\n" << r.err;
    // Refused before anything ran.
    EXPECT_EQ(r.err.find("starting at scene"), std::string::npos) << r.err;
  }
}

}  // namespace
