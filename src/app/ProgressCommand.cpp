/*
 * Reads and edits the saved progress store from the command line. The --store option is taken out
 * first, the rest is split into flags and words, and the command, its operand count and any new
 * value are checked before the store's path is resolved. After that each command has its own block
 * that returns: dump and get load the entries through readStore, while reset and set open a
 * backend that may write. Results go to out and complaints to err.
 */
#include "app/ProgressCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/StoreDump.h"
#include "app/StorePath.h"
#include "platform/drivers/SqliteKeyValueBackend.h"
#include "platform/storage/KeyValueBackend.h"
#include "progress/ProgressKeys.h"

namespace {

// kFailed is for a well-formed command that could not be carried out, such as a missing key or an
// unreadable store; kUsage is for one that has to be typed differently.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr std::string_view kUsageText =
    "usage: shiftbot progress [--store PATH] COMMAND\n"
    "commands:\n"
    "  dump                     print every key with its type and value as JSON\n"
    "  get KEY                  print the value of KEY\n"
    "  set KEY int|float VALUE  store VALUE under KEY\n"
    "  reset --yes              delete every key (all saved progress)\n"
    "set and reset refuse while a game runs on the store.\n"
    "The store is --store PATH, else $SHIFTBOT_STORE, else\n"
    "$XDG_DATA_HOME/shiftbot/progress.sqlite3, else ~/.local/share/shiftbot/progress.sqlite3.\n";

// Returns the status so that a caller can report and leave in one statement.
int usageError(std::ostream& err, std::string_view message) {
  err << "error: " << message << "\n" << kUsageText;
  return kUsage;
}

// The value of `set`, checked before the store is opened.
std::optional<engine::StoredValue> parseValue(const std::string& type, const std::string& text,
                                              std::string& error) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (type == "int") {
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    // On overflow from_chars still moves end past all the digits, so 2147483648, one above the
    // largest value, gets this message, while 2147483648x falls through to the next test.
    if (ec == std::errc::result_out_of_range && end == last) {
      error = "\"" + text + "\" does not fit a 32-bit integer";
      return std::nullopt;
    }
    // from_chars skips no spaces and takes no plus sign, so " 5" and "+5" fail outright; "12.5"
    // stops at the point and fails on end.
    if (text.empty() || ec != std::errc{} || end != last) {
      error = "\"" + text + "\" is not a whole number";
      return std::nullopt;
    }
    return engine::StoredValue::ofInt(v);
  }
  if (type == "float") {
    float v = 0.f;
    const auto [end, ec] = std::from_chars(first, last, v);
    // For example 1e39, since the largest float is about 3.4e38.
    if (ec == std::errc::result_out_of_range && end == last) {
      error = "\"" + text + "\" is out of the 32-bit float range";
      return std::nullopt;
    }
    if (text.empty() || ec != std::errc{} || end != last) {
      error = "\"" + text + "\" is not a number";
      return std::nullopt;
    }
    // The texts inf and nan parse without error and are only caught here.
    if (!std::isfinite(v)) {
      error = "\"" + text + "\" is not a finite number";
      return std::nullopt;
    }
    return engine::StoredValue::ofFloat(v);
  }
  error = "the type must be int or float, not \"" + type + "\"";
  return std::nullopt;
}

// Does not follow a symbolic link, so a link whose target is gone still counts as a store. A path
// that cannot be examined for another reason counts as one too, and the caller goes on to open it.
bool storeExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

// Entries of the store at path; an absent store is empty and is not created.
std::optional<std::vector<engine::KeyValueEntry>> readStore(const std::string& path,
                                                            std::ostream& err) {
  // With no entries, get then reports a missing key and dump prints an empty store; neither is a
  // read failure.
  if (!storeExists(path)) return std::vector<engine::KeyValueEntry>{};
  // Reading takes no hold, so it works while a game runs, and a store that cannot be written
  // is still read.
  engine::SqliteKeyValueBackend backend(path, engine::SqliteKeyValueBackend::Access::Read);
  auto entries = backend.load();
  if (!entries) {
    err << "error: " << backend.lastError() << "\n";
    return std::nullopt;
  }
  // Gives dump a steady order, whatever order load returns.
  std::sort(entries->begin(), entries->end(),
            [](const auto& a, const auto& b) { return a.key < b.key; });
  return entries;
}

}  // namespace

int runProgressCommand(const std::vector<std::string>& argsIn, std::ostream& out,
                       std::ostream& err) {
  std::vector<std::string> args = argsIn;
  std::optional<std::string> storeOption;
  std::string error;
  // Has to come before the loop below, which knows no --store and would refuse it as an unknown
  // option.
  if (!StorePath::takeStoreOption(args, storeOption, error)) return usageError(err, error);

  bool yes = false;
  std::vector<std::string> words;
  bool optionsEnded = false;
  // Flags may stand anywhere among the words. After -- everything is a word, so "get -- --odd"
  // looks up the key --odd. A single dash does not make an option, apart from -h, so "set KEY int
  // -5" needs no --.
  for (const std::string& arg : args) {
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      out << kUsageText;
      return kOk;
    } else if (!optionsEnded && arg == "--yes") {
      yes = true;
    } else if (!optionsEnded && arg.starts_with("--")) {
      return usageError(err, "unknown option " + arg);
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) return usageError(err, "no command given");
  const std::string& command = words[0];
  if (command == "help") {
    out << kUsageText;
    return kOk;
  }
  // words is not empty here, so the subtraction cannot wrap round.
  const std::size_t operands = words.size() - 1;
  if (yes && command != "reset") return usageError(err, "--yes only goes with reset");
  std::optional<engine::StoredValue> newValue;
  if (command == "dump" || command == "reset") {
    if (operands != 0) return usageError(err, command + " takes no arguments");
  } else if (command == "get") {
    if (operands != 1) return usageError(err, "get takes one KEY");
  } else if (command == "set") {
    if (operands != 3) return usageError(err, "set takes KEY int|float VALUE");
    newValue = parseValue(words[2], words[3], error);
    if (!newValue) {
      err << "error: " << error << "; nothing was stored\n";
      return kUsage;
    }
    // The game would read a value of the other type as absent.
    if (const auto type = progresskeys::knownType(words[1]); type && *type != newValue->type) {
      // Reached only for a key whose type is known; a key that knownType does not recognise is
      // accepted with either type.
      err << "error: the game reads " << app::jsonString(words[1]) << " as "
          << (*type == engine::ValueType::Float ? "a float" : "an int") << ", not as "
          << (newValue->type == engine::ValueType::Float ? "a float" : "an int")
          << "; nothing was stored\n";
      return kUsage;
    }
  } else {
    return usageError(err, "unknown command \"" + command + "\"");
  }

  const auto path = StorePath::resolve(storeOption);
  if (!path) {
    err << "error: cannot tell where the progress store is: set HOME, XDG_DATA_HOME or "
           "SHIFTBOT_STORE, or give --store PATH\n";
    return kFailed;
  }

  if (command == "dump") {
    const auto entries = readStore(*path, err);
    if (!entries) return kFailed;
    out << app::storeJson(*entries) << "\n";
    return kOk;
  }

  if (command == "get") {
    const auto entries = readStore(*path, err);
    if (!entries) return kFailed;
    const std::string& key = words[1];
    const auto it = std::find_if(entries->begin(), entries->end(),
                                 [&](const auto& entry) { return entry.key == key; });
    // Nothing is written to out in this case, so a script reading the value gets no text and a
    // failing status.
    if (it == entries->end()) {
      err << "error: no key " << app::jsonString(key) << " in " << *path << "\n";
      return kFailed;
    }
    out << app::formatStoredValue(it->value) << "\n";
    return kOk;
  }

  if (command == "reset") {
    // Asked after the path is resolved, so that the refusal can name the store that would be
    // emptied.
    if (!yes) {
      err << "error: reset deletes all saved progress in " << *path
          << "; run it again with --yes to go ahead\n";
      return kUsage;
    }
    if (!storeExists(*path)) {
      out << "no store at " << *path << "; nothing to reset\n";
      return kOk;
    }
    // Opened without Access::Read, unlike in readStore, because this changes the store.
    engine::SqliteKeyValueBackend backend(*path);
    if (!backend.clearAll()) {
      err << "error: " << backend.lastError() << "; nothing was reset\n";
      return kFailed;
    }
    out << "reset " << *path << "\n";
    return kOk;
  }

  // set
  engine::SqliteKeyValueBackend backend(*path);
  // The other commands have all returned by now, and set does not get past its checks without a
  // value, so newValue is filled. Success prints nothing.
  if (!backend.write(words[1], *newValue)) {
    err << "error: " << backend.lastError() << "; nothing was stored\n";
    return kFailed;
  }
  return kOk;
}
