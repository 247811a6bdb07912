#pragma once
// The virtual input layer as game code sees it: held keys and keys that went down this frame
// (by key code: 97 is 'a', 118 is 'v', 32 Space), and named axes. Back ends (the scenario
// script, the window) report changes at any time; they take effect at the frame's input step.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

namespace key {
constexpr int Space = 32;
constexpr int Escape = 27;
constexpr int Return = 13;
constexpr int Tab = 9;
constexpr int Backspace = 8;
constexpr int A = 'a', B = 'b', C = 'c', D = 'd', E = 'e', F = 'f', G = 'g', H = 'h', I = 'i',
              J = 'j', K = 'k', L = 'l', M = 'm', N = 'n', O = 'o', P = 'p', Q = 'q', R = 'r',
              S = 's', T = 't', U = 'u', V = 'v', W = 'w', X = 'x', Y = 'y', Z = 'z';
constexpr int UpArrow = 273, DownArrow = 274, RightArrow = 275, LeftArrow = 276;
constexpr int LeftShift = 304, LeftControl = 306;
constexpr int Mouse0 = 323, Mouse1 = 324;
constexpr int kCount = 512;
}  // namespace key

// Sees what a back end (the window, a pad) feeds into the input layer, as it feeds it, before
// any game code reacts: a session recorder listens here. Pointer positions are screen pixels.
class InputTap {
 public:
  enum class Pointer { Down, Move, Up };
  virtual ~InputTap() = default;
  virtual void key(int code, bool held) = 0;
  virtual void axis(std::string_view name, float value) = 0;
  virtual void axisDelta(std::string_view name, float delta) = 0;
  virtual void pointer(Pointer phase, int id, Vec2 screenPx) = 0;
  virtual void pointersCancelled() = 0;
};

class Input {
 public:
  bool getKey(int code) const { return valid(code) && held_[code]; }
  bool getKeyDown(int code) const { return valid(code) && down_[code]; }
  bool getKeyUp(int code) const { return valid(code) && up_[code]; }
  float getAxis(std::string_view name) const;
  // Where the pointer (mouse, or the last finger that moved) is, in screen pixels.
  Vec2 mousePosition() const { return mouse_; }
  // Named virtual buttons ("Fly"), held like keys.
  bool getButton(std::string_view name) const;
  bool getButtonDown(std::string_view name) const;

  // Back end side: the change is seen from the next input step on.
  void setKey(int code, bool held);
  void setAxis(std::string_view name, float value);
  void setButton(std::string_view name, bool held);
  // Adds to an axis for one frame only (mouse motion, scroll).
  void addAxisDelta(std::string_view name, float delta);
  void setMousePosition(Vec2 screenPx) { pendingMouse_ = screenPx; }
  void releaseAll();
  // Shown every key, axis and delta set from now on (null: none); a recorder listens this way
  // to a back end that writes here directly.
  void setTap(InputTap* tap) { tap_ = tap; }

  // Whether the player is on a gamepad (its last input came from one): legends follow it.
  bool padInUse() const { return padInUse_; }
  void setPadInUse(bool onPad) { padInUse_ = onPad; }
  // Shakes the pad in use, if it can: strength 0..1 for `seconds`. The pad's driver installs
  // the motor; without one it does nothing.
  using RumbleMotor = void (*)(void* owner, float strength, float seconds);
  void setRumbleMotor(RumbleMotor motor, void* owner) {
    rumbleMotor_ = motor;
    rumbleOwner_ = owner;
  }
  void rumble(float strength, float seconds) const {
    if (rumbleMotor_) rumbleMotor_(rumbleOwner_, strength, seconds);
  }

  // Called by the engine once per frame.
  void beginFrame();

  static const char* keyName(int code);  // "A", "Space", "T"...
  // The code for a key name ("A" or "a", "Space", "LeftShift"...); -1 when unknown.
  static int keyCode(std::string_view name);

 private:
  static bool valid(int code) { return code >= 0 && code < key::kCount; }
  struct Axis {
    std::string name;
    float value = 0;      // current, as read this frame
    float pending = 0;    // level set by a back end
    float delta = 0;      // one-frame additions
    bool transient = false;
  };
  struct Button {
    std::string name;
    bool held = false, pendingHeld = false, down = false;
  };
  Axis& axis(std::string_view name);
  Button& button(std::string_view name);
  std::array<bool, key::kCount> held_{}, down_{}, up_{}, pending_{};
  bool keyEdges_ = false;  // some key went down or up at the last frame's start
  std::vector<Axis> axes_;
  std::vector<Button> buttons_;
  Vec2 mouse_, pendingMouse_;
  InputTap* tap_ = nullptr;
  bool padInUse_ = false;
  RumbleMotor rumbleMotor_ = nullptr;
  void* rumbleOwner_ = nullptr;
};

}  // namespace engine
