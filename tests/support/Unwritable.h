#pragma once
// Ways to make a store unwritable for a while, undone when the object goes.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

namespace testsupport {

// No file of this process may grow, as on a full disk; unlike file modes, it holds for root too.
class NoFileGrowth {
 public:
  NoFileGrowth() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved_;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~NoFileGrowth() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  NoFileGrowth(const NoFileGrowth&) = delete;
  NoFileGrowth& operator=(const NoFileGrowth&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

// Takes the write permissions off a file or folder; root writes regardless.
class NoWritePermission {
 public:
  explicit NoWritePermission(std::filesystem::path path) : path_(std::move(path)) {
    namespace fs = std::filesystem;
    fs::permissions(path_,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  ~NoWritePermission() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ec);
  }
  NoWritePermission(const NoWritePermission&) = delete;
  NoWritePermission& operator=(const NoWritePermission&) = delete;

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
