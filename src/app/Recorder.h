#pragma once
// Writes a played session as a scenario script that replays it headless: the seed, the first
// scene and the store as it was, then every input a back end fed in (the window, a pad, the
// script's own input lines, the autopilot's keys and presses) at the frame it took effect,
// and at the end what the run came to as expectations. Lines reach the file as the session
// goes, so a run that dies still leaves what led up to it.
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Input.h"

namespace engine {
class Engine;
class UiSystem;
}  // namespace engine

namespace app {

class Recorder : public engine::InputTap {
 public:
  // False, with `error` set, when the file cannot be written.
  bool open(const std::string& path, std::string& error);
  // The session's start: seed, scene (name) and every stored value.
  void start(uint64_t seed, const std::string& scene);
  // What is fed in from now on applies before frame `framesRun` (frames run so far).
  void atFrame(long long framesRun);
  // A script input line, run as written.
  void scriptLine(std::string_view text);
  // The script line just written ran `frames` frames itself (mouse-click, tap).
  void scriptFramesRan(long long frames);
  // A button pressed by name path (the autopilot's presses).
  void click(const std::string& path);
  // The run is over after `framesRun` frames: the remaining frames and the end state.
  void finish(long long framesRun, engine::Engine& engine);

  // engine::InputTap
  void key(int code, bool held) override;
  void axis(std::string_view name, float value) override;
  void axisDelta(std::string_view name, float delta) override;
  void pointer(Pointer phase, int id, engine::Vec2 screenPx) override;
  void pointersCancelled() override;

  // Pointers are written on the canvas, which the replay maps to its own screen.
  void setUi(const engine::UiSystem* ui) { ui_ = ui; }

  // A float written so that reading it back gives the same bits.
  static std::string number(float v);
  // A word of the script language, quoted when it has to be.
  static std::string word(std::string_view w);

 private:
  struct Axis {
    std::string name;
    float level = 0;    // as the back end last set it
    float delta = 0;    // this frame's one-frame additions
    float written = 0;  // what the script has set it to
  };
  Axis& axisNamed(std::string_view name);
  // Writes this frame's axis values, after the frame gap.
  void flushFrame();
  void emit(const std::string& line);

  std::ofstream out_;
  long long frame_ = 0;    // the frame that what comes in now applies before
  long long written_ = 0;  // frames the script has run up to here
  std::vector<Axis> axes_;
  const engine::UiSystem* ui_ = nullptr;
};

}  // namespace app
