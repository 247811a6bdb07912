#pragma once
// The window's size and full-screen state, kept between runs in a small text file: beside the
// progress store when --store names one, else $XDG_STATE_HOME/shiftbot/window.txt (else
// ~/.local/state/shiftbot/window.txt). A file that cannot be read as one is warned about and
// the defaults are used; it is written again when the window closes.
#include <optional>
#include <string>

#include "app/StorePath.h"

namespace app {

struct WindowSettings {
  static constexpr int kMinSide = 320, kMaxSide = 16384;
  int width = 1280, height = 720;
  bool fullscreen = false;

  // Where the file is; nullopt when no folder applies.
  static std::optional<std::string> path(const std::optional<std::string>& store,
                                         const StorePath::Env& env = StorePath::systemEnv);
  // The defaults when the file is missing; `warning` says why a present file was not used.
  static WindowSettings parse(const std::string& text, std::string& warning);
  static WindowSettings load(const std::string& file, std::string& warning);
  std::string text() const;
  // False, with `error`, when the file cannot be written.
  bool save(const std::string& file, std::string& error) const;
};

}  // namespace app
