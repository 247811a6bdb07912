/*
 * Starts a program with its output sent to files, waits for it to end and hands back its exit code
 * and text. The store helper builds on this by running the game binary once for each key, and
 * TempDir supplies the folders that both use.
 */
#include "support/Process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testsupport {
namespace {
// Whole file, byte for byte; one that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  // Files rather than pipes: the child can print any amount without blocking while the parent sits
  // in waitpid.
  TempDir io;
  std::string outPath = io.file("out"), errPath = io.file("err");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  for (auto& e : env) envStore.push_back(e);
  // Pointers are taken only once envStore is complete, because a growing vector moves its strings
  // and would leave them dangling.
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid;
  // Does no PATH search, so argv[0] has to be a path.
  int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  ProcessResult r;
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gets 128 plus its number, as in a shell: signal 9 gives 137.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = slurp(outPath);
  r.err = slurp(errPath);
  return r;
}

ProcessResult runShiftbot(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> argv{SHIFTBOT_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return runProcess(argv, env);
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "shiftbot-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, hence the writable string.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have made the folder read-only, which would block its removal. The error_code forms
  // keep the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& text) const {
  std::string p = file(name);
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

std::string readFile(const std::string& path) { return slurp(path); }

std::string levelOneStore(const TempDir& dir, const std::string& name,
                          const std::vector<std::pair<std::string, std::string>>& extra) {
  const std::string store = dir.file(name);
  std::vector<std::pair<std::string, std::string>> keys = {
      {"TutorialDone", "1"}, {"FirstTime", "1"}, {"Mode", "0"}, {"SelectedLevelCarrerMode", "0"}};
  // Extras are set last, so they override a default with the same key.
  keys.insert(keys.end(), extra.begin(), extra.end());
  for (const auto& [key, value] : keys) {
    auto r = runShiftbot({"progress", "set", key, "int", value, "--store", store});
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
  return store;
}

}  // namespace testsupport
