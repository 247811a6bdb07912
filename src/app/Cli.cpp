/*
 * Turns the command line into either a progress command or a game run. A first argument of
 * progress hands the remaining arguments to runProgressCommand; otherwise a single pass fills a
 * RunOptions, checking values as they are read and returning at the first bad one. Checks that
 * involve two options, and the look for a display, wait until the pass is over, so the order of
 * the options does not matter to them. Only then does runGame start, and its result becomes the
 * exit status. Bad usage and a missing display both give status 2.
 */
#include "app/Cli.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "app/ProgressCommand.h"
#include "app/Runner.h"
#include "app/WindowLoop.h"
#include "platform/sdk/SdkRuntime.h"
#include "progress/ModeTable.h"

namespace app {
namespace {

// Goes to stdout for --help and to stderr after an error. The limits for --seconds and --fps are
// typed in by hand here, so they must change together with kMaxSeconds and kMaxFps.
constexpr const char* kUsage =
    "usage: shiftbot [--headless] [options]      (no --headless: the game window)\n"
    "       shiftbot progress dump|get KEY|set KEY int|float VALUE|reset --yes [--store PATH]\n"
    "options:\n"
    "  --headless          run without a window, with a fixed frame time, logging to stderr\n"
    "  --seconds S         stop after S simulated seconds (0 to 10000000)\n"
    "  --scene NAME|INDEX  start at that scene (default: position 0)\n"
    "  --seed N            seed the random source, so the run repeats exactly\n"
    "  --store PATH        the progress store file (else $SHIFTBOT_STORE, else\n"
    "                      $XDG_DATA_HOME/shiftbot/progress.sqlite3)\n"
    "  --fps N             frames per simulated second when headless or scripted (1 to 1000,\n"
    "                      default 60)\n"
    "  --script FILE       run a scenario script (see README)\n"
    "  --screenshot FILE   write the last frame drawn to FILE (PNG) when the run ends (window)\n"
    "  --stats             print frame-time figures (median, 95th percentile) at the end\n"
    "  --record FILE       write the session (window or headless) to FILE as a scenario script\n"
    "                      that replays it: shiftbot --headless --script FILE --store S\n"
    "  --autopilot         let the game play itself; --autopilot-next goes on to the next level\n"
    "  --autopilot-mode NAME  the mode the autopilot plays: CarrerMode, CarMode, DinoMode or\n"
    "                      BikeMode (a locked one it unlocks with the mode's advert offer)\n"
    "  --ads MODE          the advert stand-ins: fill, nofill, offline or slow (else\n"
    "                      $SHIFTBOT_ADS, else fill)\n";

// Bounds that keep every frame count in range: at most 10^7 s (about 115 days) of play at up to
// 1000 frames a second.
constexpr double kMaxSeconds = 1e7;
// With both limits at their top a run has 10^7 * 1000 = 10^10 frames, more than 32 bits can count,
// so frame counters need 64 bits.
constexpr float kMaxFps = 1000;

// The whole text must be the number: no spaces, no sign prefix, nothing after it.
template <class T>
bool parseNumber(const std::string& s, T& v) {
  // from_chars stops at the first character it cannot use, so "12x" parses as 12 with p short of
  // the end; comparing p with the end is what rejects it.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc{} && p == s.data() + s.size();
}

}  // namespace

int runCli(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Recognised in first place only: after another option, progress is reported as unknown.
  if (!args.empty() && args[0] == "progress") {
    return runProgressCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout,
                              std::cerr);
  }
  RunOptions o;
  auto bad = [](const std::string& msg) {
    std::cerr << "error: " << msg << "\n" << kUsage;
    return 2;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the current option and moves i onto it, so the loop does not read
    // it as an option: with --seed 7 at index 0, i becomes 1 and the next turn looks at 2. False
    // means the option came last.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autopilot") {
      o.autopilot = true;
    } else if (a == "--autopilot-next") {
      o.autopilot = o.autopilotNext = true;
    } else if (a == "--autopilot-mode") {
      if (!value(v)) return bad("--autopilot-mode needs a mode name");
      if (ModeTable::indexOf(v) < 0)
        return bad("--autopilot-mode: '" + v +
                   "' is not a mode (CarrerMode, CarMode, DinoMode or BikeMode)");
      o.autopilot = true;
      o.autopilotMode = v;
    } else if (a == "--seconds") {
      if (!value(v)) return bad("--seconds needs a number of seconds");
      // from_chars accepts inf and nan, and nan would slip past both range comparisons because
      // each is false for it, hence isfinite.
      if (!parseNumber(v, o.seconds) || !std::isfinite(o.seconds) || o.seconds < 0 ||
          o.seconds > kMaxSeconds)
        return bad("--seconds: '" + v + "' is not a number of seconds from 0 to " +
                   std::to_string(static_cast<long long>(kMaxSeconds)));
    } else if (a == "--fps") {
      if (!value(v)) return bad("--fps needs a number of frames per second");
      if (!parseNumber(v, o.fps) || !std::isfinite(o.fps) || o.fps < 1 || o.fps > kMaxFps)
        return bad("--fps: '" + v + "' is not a number from 1 to " +
                   std::to_string(static_cast<int>(kMaxFps)));
    } else if (a == "--seed") {
      // Read only after parseNumber succeeds; being unsigned, it refuses a minus sign.
      uint64_t s;
      if (!value(v)) return bad("--seed needs a whole number");
      if (!parseNumber(v, s))
        return bad("--seed: '" + v + "' is not a whole number from 0 to " +
                   std::to_string(std::numeric_limits<uint64_t>::max()));
      o.seed = s;
    } else if (a == "--scene") {
      if (!value(v) || v.empty()) return bad("--scene needs a scene name or list position");
      o.scene = v;
    } else if (a == "--store") {
      if (!value(v) || v.empty()) return bad("--store needs a path");
      o.store = v;
    } else if (a == "--script") {
      if (!value(v) || v.empty()) return bad("--script needs a file");
      o.script = v;
    } else if (a == "--screenshot") {
      if (!value(v) || v.empty()) return bad("--screenshot needs a file");
      o.screenshot = v;
    } else if (a == "--ads") {
      if (!value(v) || !engine::parseAdsBehaviour(v))
        return bad("--ads: '" + v + "' is not one of fill, nofill, offline, slow");
      o.ads = v;
    } else if (a == "--record") {
      if (!value(v) || v.empty()) return bad("--record needs a file");
      o.record = v;
    } else if (a == "--stats") {
      o.stats = true;
    } else {
      return bad("unknown option '" + a + "'");
    }
  }
  // An empty record means no recording was asked for; without that test, two unset names would
  // compare equal and stop an ordinary run.
  if (!o.record.empty() && o.record == o.script)
    return bad("--record '" + o.record + "' would overwrite the script it plays");
  if (o.headless && !o.screenshot.empty())
    return bad("--screenshot needs the window; it does not go with --headless");
  std::string why;
  // A headless run never asks for a display, so it can go ahead without one.
  if (!o.headless && !windowAvailable(why)) {
    std::cerr << "shiftbot: no display for the game window (" << why << "); play headless:\n"
                 "  shiftbot --headless [--scene Gameplay] [--autopilot] [--seconds S]\n";
    return 2;
  }
  return runGame(o, std::cout, std::cerr);
}

}  // namespace app
