#pragma once
// The scenario script's hands: keys, axes and look-pad moves fed into the input layer the way
// the on-screen controls feed it. Key and axis changes are seen from the next frame's input
// step; look-pad moves are delivered at once (their listeners run now, their look motion is
// read next frame).
#include <string>
#include <string_view>

namespace engine {

class Engine;

class ScriptedInput {
 public:
  static constexpr int kMaxTouchMoves = 100000;

  explicit ScriptedInput(Engine& e) : engine_(e) {}

  void keyDown(int code);
  void keyUp(int code);
  void axis(std::string_view name, float value);
  void button(std::string_view name, bool held);
  // `count` finger moves on every active look pad; returns how many pads took them.
  int touchMove(int count);

  // One script command: "key down CODE", "key up CODE" (a number or a key name such as "A" or
  // "Space"), "axis NAME VALUE", "touch-move N". Returns an empty string when it was carried
  // out, else what is wrong with it (and nothing happens).
  std::string apply(std::string_view line);

 private:
  Engine& engine_;
};

}  // namespace engine
