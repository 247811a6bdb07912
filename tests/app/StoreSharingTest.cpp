// The game binary on a store it cannot have to itself: a second game on the same store, edits
// while a game runs, and a store that can be read but not written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Process.h"

extern char** environ;

using testsupport::readFile;
using testsupport::runProcess;
using testsupport::runShiftbot;
using testsupport::levelOneStore;
using testsupport::TempDir;

namespace {

int countLines(const std::string& text, const std::string& part) {
  int n = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) n += line.find(part) != std::string::npos;
  return n;
}

const std::vector<std::string> kWinLevelOne = {"--headless", "--scene", "Gameplay", "--autopilot",
                                               "--seconds",  "60",      "--seed",   "7"};

// A game left running in the background, stopped the way a person would stop it.
class BackgroundGame {
 public:
  BackgroundGame(const std::vector<std::string>& args, const std::string& errPath)
      : errPath_(errPath) {
    std::vector<std::string> argv{SHIFTBOT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, cargs[0], &fa, nullptr, cargs.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~BackgroundGame() { stop(); }

  // Waits until the game has logged `part` (it has opened its store by its first line).
  bool waitFor(const std::string& part) {
    for (int i = 0; i < 3000 && pid_ > 0; ++i) {
      if (readFile(errPath_).find(part) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  int stop() {
    if (pid_ <= 0) return status_;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }
  bool started() const { return pid_ > 0; }

 private:
  std::string errPath_;
  pid_t pid_ = -1;
  int status_ = -1;
};

TEST(StoreSharingTest, ASecondGameSaysItCannotSaveAndEditsWaitForTheGameToEnd) {
  TempDir dir;
  const std::string store = levelOneStore(dir, "progress.sqlite3", {{"TotalCoins", "1000"}});
  // The first game sits on the objective panel for as long as the test needs it.
  BackgroundGame first(
      {"--headless", "--scene", "Gameplay", "--seconds", "100000", "--seed", "1", "--store", store},
      dir.file("first.err"));
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(first.waitFor("starting at scene")) << readFile(dir.file("first.err"));

  auto args = kWinLevelOne;
  args.insert(args.end(), {"--store", store});
  auto second = runShiftbot(args);
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(countLines(second.err, "error:"), 1) << second.err;
  EXPECT_EQ(countLines(second.err, "another game is running on " + store), 1) << second.err;
  // It read the store: no tutorial again, and it played level 1 to the win.
  EXPECT_EQ(countLines(second.err, "tutorial"), 0) << second.err;
  EXPECT_EQ(countLines(second.err, "stopped on the complete panel"), 1) << second.err;

  for (const auto& edit : {std::vector<std::string>{"set", "TotalCoins", "int", "5"},
                           std::vector<std::string>{"reset", "--yes"}}) {
    auto cmd = edit;
    cmd.insert(cmd.begin(), {"progress", "--store", store});
    auto r = runShiftbot(cmd);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("a game is running on " + store), std::string::npos) << r.err;
  }
  auto got = runShiftbot({"progress", "get", "TotalCoins", "--store", store});
  EXPECT_EQ(got.exitCode, 0) << got.err;
  EXPECT_EQ(got.out, "1000\n");

  EXPECT_EQ(first.stop(), 0) << readFile(dir.file("first.err"));
  // Nothing was overwritten behind the first game's back, and the store is free again.
  EXPECT_EQ(runShiftbot({"progress", "get", "TotalCoins", "--store", store}).out, "1000\n");
  auto again = runShiftbot(args);
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(countLines(again.err, "error:"), 0) << again.err;
  // This time the win is paid: the 1000 kept, and the level's score on top.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      again.err, m, std::regex("stopped on the complete panel after [0-9.]+ s, score ([0-9]+)")))
      << again.err;
  EXPECT_EQ(runShiftbot({"progress", "get", "TotalCoins", "--store", store}).out,
            std::to_string(1000 + std::stoi(m[1].str())) + "\n");
}

TEST(StoreSharingTest, AGameOnAStoreItCannotWriteReadsItAndSaysOnceThatNothingIsSaved) {
  TempDir dir;
  const std::string store = levelOneStore(dir, "progress.sqlite3", {{"TotalCoins", "1000"}});
  const std::string before = runShiftbot({"progress", "dump", "--store", store}).out;
  // No file may grow, as on a full disk (this holds for root too). The game's own output goes
  // through a pipe, which the limit does not stop.
  auto underFullDisk = [&](std::vector<std::string> args) {
    std::vector<std::string> argv = {
        "/bin/bash", "-c",
        "set -o pipefail; (trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\") 2>&1 | cat",
        SHIFTBOT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv);
  };
  auto args = kWinLevelOne;
  args.insert(args.end(), {"--store", store});
  auto game = underFullDisk(args);
  EXPECT_EQ(game.exitCode, 0) << game.out;
  EXPECT_EQ(countLines(game.out, "error:"), 1) << game.out;
  EXPECT_EQ(countLines(game.out, "this run's progress cannot be saved"), 1) << game.out;
  EXPECT_EQ(countLines(game.out, "tutorial"), 0) << game.out;
  EXPECT_EQ(countLines(game.out, "stopped on the complete panel"), 1) << game.out;

  auto dump = underFullDisk({"progress", "dump", "--store", store});
  EXPECT_EQ(dump.exitCode, 0) << dump.out;
  EXPECT_EQ(dump.out, before);
  auto set = underFullDisk({"progress", "set", "TotalCoins", "int", "5", "--store", store});
  EXPECT_EQ(set.exitCode, 1) << set.out;
  EXPECT_NE(set.out.find("nothing was stored"), std::string::npos) << set.out;
  EXPECT_EQ(runShiftbot({"progress", "dump", "--store", store}).out, before);
}

}  // namespace
