/*
 * Finds, reads and writes the small text file that holds the window's size and full-screen state.
 * text writes one "name value" pair per line and parse reads the same form back, so the two must
 * change together. load adds the file name to a warning from parse, and save replaces the file by
 * way of a temporary one.
 */
#include "app/WindowSettings.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace app {

std::optional<std::string> WindowSettings::path(const std::optional<std::string>& store,
                                                const StorePath::Env& env) {
  namespace fs = std::filesystem;
  if (store && !store->empty()) {
    // A store of "/a/b.db" gives "/a/window.txt"; a bare "b.db" has no parent, so the result is
    // "window.txt" in the current directory.
    const fs::path folder = fs::path(*store).parent_path();
    return (folder / "window.txt").string();
  }
  const std::optional<std::string> state = env("XDG_STATE_HOME");
  if (state && !state->empty() && fs::path(*state).is_absolute())
    return (fs::path(*state) / "shiftbot" / "window.txt").string();
  const std::optional<std::string> home = env("HOME");
  if (home && !home->empty())
    return (fs::path(*home) / ".local" / "state" / "shiftbot" / "window.txt").string();
  return std::nullopt;
}

// All or nothing: one bad line drops the good ones before it as well. Settings that are not named
// keep their defaults, and for a repeated name the last line wins.
WindowSettings WindowSettings::parse(const std::string& text, std::string& warning) {
  WindowSettings s, defaults;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (line.empty()) continue;
    const size_t space = line.find(' ');
    const std::string name = line.substr(0, space);
    const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    long v = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // The whole value must be consumed, so "800x" is no number, and neither is the empty value of
    // a line without a space.
    const bool number = ec == std::errc{} && end == value.data() + value.size() && !value.empty();
    if (number && (name == "width" || name == "height") && v >= kMinSide && v <= kMaxSide) {
      (name == "width" ? s.width : s.height) = static_cast<int>(v);
    } else if (number && name == "fullscreen" && (v == 0 || v == 1)) {
      s.fullscreen = v == 1;
    } else {
      warning = "line " + std::to_string(n) + " \"" + line + "\" is not a window setting";
      return defaults;
    }
  }
  return s;
}

// `warning` must come in empty, because any text in it is taken as a failure of parse. A file that
// cannot be opened gives the defaults without one.
WindowSettings WindowSettings::load(const std::string& file, std::string& warning) {
  std::ifstream in(file);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  WindowSettings s = parse(text.str(), warning);
  if (!warning.empty()) warning = file + ": " + warning + "; the default window is used";
  return s;
}

std::string WindowSettings::text() const {
  return "width " + std::to_string(width) + "\nheight " + std::to_string(height) + "\nfullscreen " +
         (fullscreen ? "1" : "0") + "\n";
}

bool WindowSettings::save(const std::string& file, std::string& error) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target(file);
  // The error code is not looked at here: if the folder is still missing, opening the temporary
  // file fails and is reported below.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // Whole or not at all: written aside, then put in place.
  const std::string tmp = file + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << text();
    // Flushing brings out buffered write errors before the old file is replaced; the enclosing
    // block closes the stream ahead of the rename.
    if (!out.flush()) {
      error = "cannot write " + tmp + ": " + std::strerror(errno);
      return false;
    }
  }
  fs::rename(tmp, target, ec);
  if (ec) {
    // The message is built before remove reuses ec.
    error = "cannot replace " + file + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace app
