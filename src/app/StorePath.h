#pragma once
// Where the progress store file lives: --store PATH, else $SHIFTBOT_STORE, else
// $XDG_DATA_HOME/shiftbot/progress.sqlite3, else $HOME/.local/share/shiftbot/progress.sqlite3.
#include <functional>
#include <optional>
#include <string>
#include <vector>

class StorePath {
 public:
  // Looks up an environment variable; nullopt when it is unset.
  using Env = std::function<std::optional<std::string>(const char* name)>;
  static std::optional<std::string> systemEnv(const char* name);

  // Empty variables count as unset, and a relative XDG_DATA_HOME is ignored (it is meant to be
  // absolute). nullopt when nothing applies (no HOME either).
  static std::optional<std::string> resolve(const std::optional<std::string>& storeOption,
                                            const Env& env = systemEnv);

  // Takes "--store PATH" or "--store=PATH" out of args, wherever it stands before a "--".
  // False, with a message, when the path is missing or empty or the option is repeated.
  static bool takeStoreOption(std::vector<std::string>& args, std::optional<std::string>& store,
                              std::string& error);
};
