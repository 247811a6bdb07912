/*
 * Decides which file holds the progress store and takes the --store option out of the command
 * line. takeStoreOption fills the optional that resolve then tries first, before the environment.
 * Lookups go through the Env function, so a caller can supply its own variables in place of the
 * process's.
 */
#include "app/StorePath.h"

#include <cstdlib>
#include <string_view>

namespace {
constexpr std::string_view kFileInDataHome = "/shiftbot/progress.sqlite3";

// Folds an empty variable into an unset one, which also lets resolve call front() on the result.
std::optional<std::string> nonEmpty(const StorePath::Env& env, const char* name) {
  auto value = env(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}
}  // namespace

std::optional<std::string> StorePath::systemEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> StorePath::resolve(const std::optional<std::string>& storeOption,
                                              const Env& env) {
  // An empty option does not end the search; it falls through to the environment.
  if (storeOption && !storeOption->empty()) return storeOption;
  if (auto store = nonEmpty(env, "SHIFTBOT_STORE")) return store;
  if (auto dataHome = nonEmpty(env, "XDG_DATA_HOME"); dataHome && dataHome->front() == '/') {
    return *dataHome + std::string(kFileInDataHome);
  }
  if (auto home = nonEmpty(env, "HOME")) {
    return *home + "/.local/share" + std::string(kFileInDataHome);
  }
  return std::nullopt;
}

bool StorePath::takeStoreOption(std::vector<std::string>& args, std::optional<std::string>& store,
                                std::string& error) {
  static constexpr std::string_view kOption = "--store";
  // The index moves only past arguments that stay. After an erase the next one has slid into slot
  // i: with "--store a run", "run" ends up at 0 and is looked at next.
  for (std::size_t i = 0; i < args.size();) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    std::optional<std::string> value;
    std::size_t taken = 0;
    if (arg == kOption) {
      // "--store --yes" is a forgotten path, not a file named "--yes".
      if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
        error = "--store needs a path";
        return false;
      }
      value = args[i + 1];
      taken = 2;
    } else if (arg.starts_with(std::string(kOption) + "=")) {
      value = arg.substr(kOption.size() + 1);
      taken = 1;
    }
    if (taken == 0) {
      ++i;
      continue;
    }
    // Catches both "--store=" and a separate empty argument.
    if (value->empty()) {
      error = "--store needs a path";
      return false;
    }
    // A store already set by the caller counts as a first use too. On this failure the earlier
    // option is already gone from args.
    if (store) {
      error = "--store is given more than once";
      return false;
    }
    store = std::move(value);
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(i + taken));
  }
  return true;
}
