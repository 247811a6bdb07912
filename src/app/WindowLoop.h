#pragma once
// The window client's frame loop: each frame hands the window's input to the engine, runs the
// engine's frame (which draws through the renderer hook), shows the picture and waits for the
// next frame as the application's target frame rate and vertical sync ask.
//
// Frame time is the real time since the previous frame, at most kMaxFrameTime (a stall, a
// window drag) so the simulation never leaps. A scripted run steps a fixed 1 / fps instead, so
// that a scenario means the same in a window as headless. While the window is hidden the game
// goes on at a slower pace without drawing.
#include <iosfwd>
#include <memory>
#include <string>

#include "app/Runner.h"

namespace engine {
class Engine;
class InputTap;
}

namespace app {

class WindowStats;

// Whether the window can open here; otherwise false with the reason.
bool windowAvailable(std::string& why);

class WindowLoop {
 public:
  static constexpr float kMaxFrameTime = 0.1f;
  // The pace while the window is hidden.
  static constexpr double kHiddenFrameSeconds = 1.0 / 30;

  // Null, with the reason on `err`, when the window cannot open. `fixedStep` > 0 steps that
  // many seconds per frame instead of the real frame time. `stats` may be null.
  static std::unique_ptr<WindowLoop> open(engine::Engine& engine, const RunOptions& options,
                                          float fixedStep, WindowStats* stats, std::ostream& err);
  ~WindowLoop();

  void frame();
  // Shown what the window and the pads feed in (a session recorder); null for none.
  void setInputTap(engine::InputTap* tap);
  // The window was closed (the game is asked to quit).
  bool closed() const;
  // Writes the screenshot, if one was asked for. False when it could not be written.
  bool finish(std::ostream& err);

 private:
  struct Impl;
  explicit WindowLoop(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace app
