/*
 * Calls the progress command inside the test process, with string streams in place of the
 * terminal, and checks the exit code together with both texts. The fixture gives each test a store
 * path in its own temporary folder; one helper puts that path in front of the arguments, another
 * passes them on untouched. Calls share nothing in the fixture but the file on disk, so a later
 * get or dump shows what an earlier set really stored. Many tests compare a dump from before with
 * one from after to prove that a refused command changed nothing. Across the tests, 0 is success,
 * 1 a missing key or a store that refuses the change, and 2 a wrong command line.
 */
#include "app/ProgressCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/drivers/SqliteKeyValueBackend.h"
#include "progress/ProgressStore.h"
#include "support/Process.h"
#include "support/Unwritable.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  int code;
  std::string out;
  std::string err;
};

class ProgressCommandTest : public ::testing::Test {
 protected:
  // Quiet applies to the whole process, so TearDown has to switch it back or later tests in the
  // same binary would run without their log.
  void SetUp() override { engine::log::setQuiet(true); }
  void TearDown() override { engine::log::setQuiet(false); }

  // Runs the command on the test's store.
  Result run(std::vector<std::string> args) {
    // The arguments come by value, so this insert changes only the local copy. A call with get
    // Mode becomes --store, the path, get, Mode.
    args.insert(args.begin(), {"--store", store_});
    return runRaw(args);
  }
  // For tests that place --store themselves, leave out its value or point it at another path.
  Result runRaw(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = runProgressCommand(args, out, err);
    return {code, out.str(), err.str()};
  }
  // Drops the exit code; a test that needs it runs dump through run instead.
  std::string dump() { return run({"dump"}).out; }

  // The order of these three matters: members are initialised from top to bottom, and each path is
  // built from the one above. Only a path is made here, not the store file itself.
  testsupport::TempDir temp_;
  fs::path dir_ = temp_.path();
  std::string store_ = (dir_ / "progress.sqlite3").string();
};

TEST_F(ProgressCommandTest, SetGetDumpAndResetRoundTrip) {
  EXPECT_EQ(run({"set", "TotalCoins", "int", "1500"}).code, 0);
  EXPECT_EQ(run({"set", "Music", "float", "0.5"}).code, 0);
  EXPECT_EQ(run({"set", "SliderLockedValue0", "float", "1"}).code, 0);
  EXPECT_EQ(run({"set", "Mode", "int", "-3"}).code, 0);
  // The second set replaces the first, so the dump below holds a single Mode with the value 2.
  EXPECT_EQ(run({"set", "Mode", "int", "2"}).code, 0);

  Result got = run({"get", "TotalCoins"});
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.out, "1500\n");
  EXPECT_EQ(run({"get", "Music"}).out, "0.5\n");
  // Floats are printed with a decimal point even when whole, which keeps 1.0 apart from the int 1.
  EXPECT_EQ(run({"get", "SliderLockedValue0"}).out, "1.0\n");
  // --store may stand anywhere.
  EXPECT_EQ(runRaw({"get", "Mode", "--store", store_}).out, "2\n");
  EXPECT_EQ(runRaw({"get", "--store=" + store_, "Mode"}).out, "2\n");

  // The keys come out sorted, not in the order they were set: TotalCoins was stored first and
  // stands last.
  const std::string all =
      "{\"Mode\":{\"type\":\"int\",\"value\":2},"
      "\"Music\":{\"type\":\"float\",\"value\":0.5},"
      "\"SliderLockedValue0\":{\"type\":\"float\",\"value\":1.0},"
      "\"TotalCoins\":{\"type\":\"int\",\"value\":1500}}\n";
  Result dumped = run({"dump"});
  EXPECT_EQ(dumped.code, 0);
  EXPECT_EQ(dumped.out, all);

  // Without --yes a reset counts as a usage error, and the dump after it must still match in full.
  Result refused = run({"reset"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("--yes"), std::string::npos);
  EXPECT_EQ(dump(), all);

  Result reset = run({"reset", "--yes"});
  EXPECT_EQ(reset.code, 0) << reset.err;
  EXPECT_EQ(dump(), "{}\n");
  EXPECT_EQ(run({"get", "Mode"}).code, 1);
}

TEST_F(ProgressCommandTest, SeesWhatTheGameWroteAndTheGameSeesWhatItSet) {
  {
    // The inner block closes the game's store before the command opens the same file.
    ProgressStore game(std::make_unique<engine::SqliteKeyValueBackend>(store_));
    game.setInt("TotalLevelUnlockedCarMode", 5);
    game.setFloat("Sound", 0.25f);
  }
  EXPECT_EQ(run({"get", "TotalLevelUnlockedCarMode"}).out, "5\n");
  EXPECT_EQ(run({"get", "Sound"}).out, "0.25\n");
  ASSERT_EQ(run({"set", "TutorialDone", "int", "1"}).code, 0);
  ProgressStore game(std::make_unique<engine::SqliteKeyValueBackend>(store_));
  EXPECT_EQ(game.getInt("TutorialDone"), 1);
  // 0.25 has an exact binary form, so comparing the floats for equality is sound here.
  EXPECT_EQ(game.getFloat("Sound"), 0.25f);
}

TEST_F(ProgressCommandTest, AcceptsTheWholeRangeOfBothTypes) {
  struct Case {
    const char* type;
    const char* value;
    const char* shown;
  };
  // The two large ints are the ends of the signed 32-bit range, and 3.4e38 lies just below the
  // largest float. Input and output may differ in form: -0 is shown as 0, 1e-3 as 0.001 and 3 as
  // 3.0. All cases reuse the key K, so it also changes from int to float midway.
  const Case cases[] = {{"int", "2147483647", "2147483647"},
                        {"int", "-2147483648", "-2147483648"},
                        {"int", "0", "0"},
                        {"int", "-0", "0"},
                        {"float", "-0.25", "-0.25"},
                        {"float", "1e-3", "0.001"},
                        {"float", "3", "3.0"},
                        {"float", "3.4e38", "3.4e+38"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    Result set = run({"set", "K", c.type, c.value});
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(run({"get", "K"}).out, std::string(c.shown) + "\n");
  }
}

TEST_F(ProgressCommandTest, BadInputIsRefusedAndLeavesTheStoreAlone) {
  ASSERT_EQ(run({"set", "K", "int", "7"}).code, 0);
  // K already holds 7, so a refused set that wrote anything to K would show up in the closing
  // comparison.
  const std::string before = dump();
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  };
  using V = std::vector<std::string>;
  // The limits are tried one step outside: 2147483648 and -2147483649 for int. 1e39 is finite as a
  // double but too large for a 32-bit float, so it gets a different message from nan. Only the
  // last case gives 1, since its command line is correct and just the key is absent.
  const Case cases[] = {
      {V{"set", "K", "int", "1.5"}, 2, "not a whole number"},
      {V{"set", "K", "int", "12abc"}, 2, "not a whole number"},
      {V{"set", "K", "int", "0x10"}, 2, "not a whole number"},
      {V{"set", "K", "int", " 5"}, 2, "not a whole number"},
      {V{"set", "K", "int", ""}, 2, "not a whole number"},
      {V{"set", "K", "int", "2147483648"}, 2, "32-bit"},
      {V{"set", "K", "int", "-2147483649"}, 2, "32-bit"},
      {V{"set", "K", "float", "nan"}, 2, "not a finite number"},
      {V{"set", "K", "float", "-inf"}, 2, "not a finite number"},
      {V{"set", "K", "float", "1e39"}, 2, "out of the 32-bit float range"},
      {V{"set", "K", "float", "abc"}, 2, "not a number"},
      {V{"set", "K", "float", "1.5f"}, 2, "not a number"},
      {V{"set", "K", "double", "1"}, 2, "int or float"},
      {V{"set", "K", "int"}, 2, "usage:"},
      {V{"set", "K", "int", "1", "2"}, 2, "usage:"},
      {V{"get"}, 2, "usage:"},
      {V{"get", "K", "L"}, 2, "usage:"},
      {V{"dump", "K"}, 2, "usage:"},
      {V{"dump", "--yes"}, 2, "usage:"},
      {V{"frobnicate"}, 2, "unknown command"},
      {V{"--force", "dump"}, 2, "unknown option --force"},
      {V{}, 2, "usage:"},
      {V{"reset"}, 2, "--yes"},
      {V{"get", "Missing"}, 1, "\"Missing\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Result r = run(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Errors go to the error stream alone, so a script that reads the output never takes a message
    // for a value.
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  EXPECT_EQ(dump(), before);
  // This needs the raw call, because run would already have supplied a valid --store in front.
  Result noPath = runRaw({"dump", "--store"});
  EXPECT_EQ(noPath.code, 2);
  EXPECT_NE(noPath.err.find("usage:"), std::string::npos);
}

TEST_F(ProgressCommandTest, DumpEscapesKeysAsJson) {
  // The fifth key is split into two literals because a hex escape takes in every hex digit after
  // it, and the b of byte is one.
  const std::vector<std::string> keys = {"quote\"back\\slash",
                                         "line\nbreak\ttab",
                                         "ctl\x01",
                                         "caf\xc3\xa9",
                                         "bad\xff"
                                         "byte",
                                         "--dashes"};
  for (const auto& key : keys) {
    // The bare -- ends the options. Without it the key --dashes would be taken for an option.
    ASSERT_EQ(run({"set", "--", key, "int", "1"}).code, 0) << key;
  }
  // The byte ff is not valid UTF-8 and becomes the replacement character, written as an escape;
  // the valid two-byte letter in the second-listed word passes through as it is. Control
  // characters with no short form get a four-digit escape.
  EXPECT_EQ(dump(),
            "{\"--dashes\":{\"type\":\"int\",\"value\":1},"
            "\"bad\\ufffdbyte\":{\"type\":\"int\",\"value\":1},"
            "\"caf\xc3\xa9\":{\"type\":\"int\",\"value\":1},"
            "\"ctl\\u0001\":{\"type\":\"int\",\"value\":1},"
            "\"line\\nbreak\\ttab\":{\"type\":\"int\",\"value\":1},"
            "\"quote\\\"back\\\\slash\":{\"type\":\"int\",\"value\":1}}\n");
  EXPECT_EQ(run({"get", "--", "--dashes"}).out, "1\n");
}

// SQLite creates a missing file by default when it opens one for writing, so reads must avoid
// that. A missing store acts like an empty one: dump succeeds with {}, while get fails with 1 for
// its key.
TEST_F(ProgressCommandTest, ReadingAStoreThatIsNotThereCreatesNothing) {
  EXPECT_EQ(dump(), "{}\n");
  Result got = run({"get", "Mode"});
  EXPECT_EQ(got.code, 1);
  EXPECT_NE(got.err.find("\"Mode\""), std::string::npos);
  EXPECT_FALSE(fs::exists(store_));
}

TEST_F(ProgressCommandTest, AStoreThatCannotBeWrittenIsAFailure) {
  // A regular file stands where the store's folder should be, so the path cannot be created
  // whatever rights the test runs with. The temporary stream closes the file at the end of this
  // statement.
  std::ofstream(dir_ / "file") << "x";
  const std::string bad = (dir_ / "file" / "progress.sqlite3").string();
  Result set = runRaw({"--store", bad, "set", "Mode", "int", "1"});
  EXPECT_EQ(set.code, 1);
  EXPECT_NE(set.err.find("error:"), std::string::npos);
}

TEST_F(ProgressCommandTest, SetRefusesTheWrongTypeForAKeyTheGameKnows) {
  ASSERT_EQ(run({"set", "SliderLockedValue0", "float", "1"}).code, 0);
  const std::string before = dump();
  struct Case {
    const char* key;
    const char* type;
    const char* value;
    const char* message;
  };
  // Each case offers the type the game does not use for that key. SliderLockedValue12 shows that a
  // numbered key is recognised with a two-digit number as well.
  for (const Case c : {Case{"SliderLockedValue0", "int", "1", "as a float"},
                       Case{"SliderLockedValue12", "int", "0", "as a float"},
                       Case{"Music", "int", "1", "as a float"},
                       Case{"Sound", "int", "0", "as a float"},
                       Case{"TotalCoins", "float", "5", "as an int"},
                       Case{"TOUCH", "float", "1", "as an int"},
                       Case{"Privacy Policy Accepted", "float", "1", "as an int"},
                       Case{"SelectedLvlCarMode3", "float", "1", "as an int"},
                       Case{"SelectedLvlDinoMode", "float", "1", "as an int"},
                       Case{"TotalLevelUnlockedBikeMode", "float", "2", "as an int"},
                       Case{"SelectedLevelCarrerMode", "float", "0", "as an int"},
                       Case{"ModeUnlocked2", "float", "1", "as an int"},
                       Case{"CurrentGun0", "float", "1", "as an int"},
                       Case{"dinoPack", "float", "1", "as an int"}}) {
    SCOPED_TRACE(std::string(c.key) + " " + c.type);
    Result r = run({"set", c.key, c.type, c.value});
    EXPECT_EQ(r.code, 2);
    // The key in quotes must be followed directly by the type it needs, as in "Music" as a float.
    EXPECT_NE(r.err.find(std::string("\"") + c.key + "\" " + c.message), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("nothing was stored"), std::string::npos) << r.err;
  }
  EXPECT_EQ(dump(), before);
  // Keys the game does not know (an offer's name, a near miss) take either type.
  for (const char* key : {"myOffer", "SliderLockedValue", "SelectedLvlCarMode03", "music"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(run({"set", key, "float", "1.5"}).code, 0);
    // The same key was a float one line earlier, so for unknown names a set may change the stored
    // type too.
    EXPECT_EQ(run({"set", key, "int", "2"}).code, 0);
  }
}

TEST_F(ProgressCommandTest, ChangesAreRefusedWhileAGameHoldsTheStoreAndReadsWork) {
  ASSERT_EQ(run({"set", "TotalCoins", "int", "1000"}).code, 0);
  {
    // The backend opened for play holds the store until the end of this block. The check after it
    // matters: if opening had failed, nothing would be held and the refusals below would have no
    // cause.
    engine::SqliteKeyValueBackend game(store_, engine::SqliteKeyValueBackend::Access::Play);
    ASSERT_TRUE(game.isOpen()) << game.lastError();
    for (const auto& args : {std::vector<std::string>{"set", "TotalCoins", "int", "5"},
                             std::vector<std::string>{"reset", "--yes"}}) {
      SCOPED_TRACE(testing::PrintToString(args));
      Result r = run(args);
      // The arguments are correct and only the state of the store stands in the way, hence 1 and
      // not 2.
      EXPECT_EQ(r.code, 1);
      EXPECT_NE(r.err.find("a game is running on " + store_), std::string::npos) << r.err;
    }
    EXPECT_EQ(run({"get", "TotalCoins"}).out, "1000\n");
    EXPECT_EQ(run({"dump"}).code, 0);
  }
  // The same set that was refused above now succeeds, so the hold ends with the game's backend and
  // leaves nothing behind.
  EXPECT_EQ(run({"set", "TotalCoins", "int", "5"}).code, 0);
  EXPECT_EQ(run({"get", "TotalCoins"}).out, "5\n");
}

TEST_F(ProgressCommandTest, AStoreThatCannotBeWrittenIsReadAndNotChanged) {
  ASSERT_EQ(run({"set", "TotalCoins", "int", "1000"}).code, 0);
  // Declared outside the block so that the commands run under the limit, while the checks and
  // their messages come after it is lifted.
  Result dumped, got, set, reset;
  {
    testsupport::NoFileGrowth fullDisk;
    dumped = run({"dump"});
    got = run({"get", "TotalCoins"});
    set = run({"set", "TotalCoins", "int", "5"});
    reset = run({"reset", "--yes"});
  }
  EXPECT_EQ(dumped.code, 0) << dumped.err;
  EXPECT_EQ(dumped.out, "{\"TotalCoins\":{\"type\":\"int\",\"value\":1000}}\n");
  EXPECT_EQ(got.code, 0) << got.err;
  EXPECT_EQ(got.out, "1000\n");
  EXPECT_EQ(set.code, 1);
  EXPECT_NE(set.err.find("nothing was stored"), std::string::npos) << set.err;
  EXPECT_EQ(reset.code, 1);
  EXPECT_NE(reset.err.find("nothing was reset"), std::string::npos) << reset.err;
  // Read again with the limit gone: neither the failed set nor the failed reset left a partial
  // change.
  EXPECT_EQ(run({"get", "TotalCoins"}).out, "1000\n");
}

}  // namespace
