#pragma once
// Runs the game: sets up the progress store and the engine, registers the scene list, and drives
// the frame loop, headless with a fixed frame time.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace app {

struct RunOptions {
  bool headless = false;
  double seconds = -1;           // simulated seconds; < 0 runs until the game quits
  std::string scene;             // name or list position; empty: position 0
  std::optional<uint64_t> seed;  // none: a fresh seed each run
  std::optional<std::string> store;
  float fps = 60;
  std::string script;
  bool autopilot = false;
  bool autopilotNext = false;
  std::string autopilotMode;  // the mode the autopilot picks in the menu; empty: the stored one
  std::string ads;  // fill, nofill, offline or slow; empty: SHIFTBOT_ADS, else fill
  std::string record;  // write the session as a scenario script there
  // Window runs only.
  std::string screenshot;  // PNG of the last frame drawn, written when the run ends
  bool stats = false;      // frame-time figures printed when the run ends
};

// In the window unless `options.headless`. Exit status: 0 done, 1 a scenario expectation
// failed, 2 bad options or script.
int runGame(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
