/*
 * Checks how the progress store's path is chosen and how the --store option is lifted out of a
 * command line. Each test runs a table of cases through one static function of StorePath. resolve
 * takes the option and a lookup function, so the cases supply their own variables in place of the
 * process's environment. takeStoreOption changes the argument list it is given and hands back the
 * path, or an error text when the option is misused.
 */
#include "app/StorePath.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(StorePathTest, OptionBeatsVariableBeatsDataHomeBeatsHome) {
  struct Case {
    const char* name;
    std::optional<std::string> option;
    std::map<std::string, std::string> env;
    std::optional<std::string> expected;
  };
  // With all three variables set, the first two cases show what wins: the option over everything,
  // then SHIFTBOT_STORE over both folders.
  const std::map<std::string, std::string> all = {
      {"SHIFTBOT_STORE", "/env/store.db"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}};
  const Case cases[] = {
      {"option", "/opt/p.db", all, "/opt/p.db"},
      {"variable", std::nullopt, all, "/env/store.db"},
      {"data home",
       std::nullopt,
       {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}},
       "/xdg/shiftbot/progress.sqlite3"},
      {"home",
       std::nullopt,
       {{"HOME", "/home/p"}},
       "/home/p/.local/share/shiftbot/progress.sqlite3"},
      {"empty variables count as unset",
       std::nullopt,
       {{"SHIFTBOT_STORE", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}},
       "/home/p/.local/share/shiftbot/progress.sqlite3"},
      {"relative data home is ignored",
       std::nullopt,
       {{"XDG_DATA_HOME", "rel/data"}, {"HOME", "/home/p"}},
       "/home/p/.local/share/shiftbot/progress.sqlite3"},
      {"relative store path is the user's choice", "rel/p.db", {}, "rel/p.db"},
      {"nothing to go on", std::nullopt, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A variable set to "" comes back as an empty string, not as nullopt, so it is resolve that
    // has to treat the two alike.
    const auto env = [&](const char* name) -> std::optional<std::string> {
      const auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(StorePath::resolve(c.option, env), c.expected);
  }
}

TEST(StorePathTest, TakesTheStoreOptionFromAnywhere) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::optional<std::string> store;
    std::vector<std::string> rest;
  };
  using V = std::vector<std::string>;
  // After `--` the words are plain arguments, so a `--store` there stays in the list. A following
  // option is not taken for the path, as in `reset --store --yes`, and naming two stores is
  // refused even though each is well formed.
  const Case cases[] = {
      {V{"--store", "/p", "get", "Mode"}, true, "/p", V{"get", "Mode"}},
      {V{"get", "--store", "/p", "Mode"}, true, "/p", V{"get", "Mode"}},
      {V{"get", "Mode", "--store=/p"}, true, "/p", V{"get", "Mode"}},
      {V{"dump"}, true, std::nullopt, V{"dump"}},
      {V{"get", "--", "--store", "x"}, true, std::nullopt, V{"get", "--", "--store", "x"}},
      {V{"get", "Mode", "--store"}, false, std::nullopt, {}},
      {V{"reset", "--store", "--yes"}, false, std::nullopt, {}},
      {V{"get", "--store="}, false, std::nullopt, {}},
      {V{"--store", "/a", "--store", "/b", "dump"}, false, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // A copy, because the call removes the option and its value from the list while the table is
    // const.
    auto args = c.args;
    std::optional<std::string> store;
    std::string error;
    ASSERT_EQ(StorePath::takeStoreOption(args, store, error), c.ok);
    // After a refusal only the message is checked; what is left in `args` and `store` is not
    // promised.
    if (c.ok) {
      EXPECT_EQ(store, c.store);
      EXPECT_EQ(args, c.rest);
    } else {
      EXPECT_NE(error.find("--store"), std::string::npos) << error;
    }
  }
}

}  // namespace
