#pragma once
// Runs the built game binary in a child process and collects what it printed.
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// argv[0] is the program. `env` entries ("NAME=value") are added to the environment.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& env = {});

// Runs the shiftbot binary with these arguments.
ProcessResult runShiftbot(const std::vector<std::string>& args,
                          const std::vector<std::string>& env = {});

// A fresh folder under the system temp folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes text to a file in the folder and returns its path.
  std::string write(const std::string& name, const std::string& text) const;

 private:
  std::string path_;
};

std::string readFile(const std::string& path);

// A store file in `dir` as a returning player's: the tutorial done, on foot, level 1 chosen,
// and any `extra` integer keys; set through the game's own progress command.
std::string levelOneStore(const TempDir& dir, const std::string& name = "progress.sqlite3",
                          const std::vector<std::pair<std::string, std::string>>& extra = {});

}  // namespace testsupport
