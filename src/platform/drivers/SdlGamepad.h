#pragma once
// Gamepads through SDL's game-controller layer, onto the keys and axes the keyboard and the
// on-screen controls use, so a pad plays exactly what they play. Pads come and go at any time.
//
// - Left stick: "Horizontal" and "Vertical"; right stick: the look ("Mouse X", "Mouse Y"),
//   kLookPerSecond at full tilt. Both have a round dead zone of kDeadZone.
// - Right trigger fires (the fire key on foot and the vehicle guns), left trigger slams (H).
//   A jumps / hand brake (Space), X flies (X), B gets in or out (T), Y takes a car (Y), RB
//   climbs (E), LB sinks (Q), left stick click spins (G), right stick click the camera (C),
//   Back the engine (F), Start pauses (Escape); the d-pad changes form: up robot (1), right car
//   (2), down dino (3), left bike (4).
// - In a menu (the game paused, or no view to look round) the d-pad moves the cursor from button
//   to button and A clicks it; B lets go of the choice and is Escape.
// - Rumble, on pads that have it, when the game asks (Input::rumble).
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Input.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class Engine;
class UiSystem;

class SdlGamepad {
 public:
  static constexpr float kDeadZone = 0.2f;
  static constexpr float kTriggerDown = 0.5f;
  static constexpr float kLookPerSecond = 12;
  static constexpr int kCursorPointer = 0;  // A in a menu clicks as the mouse does

  // What a pad's buttons stand for, in SDL's game-controller order (A, B, X, Y, Back, Guide,
  // Start, left stick, right stick, LB, RB, d-pad up, down, left, right); -1 for nothing.
  static constexpr std::array<int, 15> kButtonKeys = {
      key::Space, key::T, key::X, key::Y, key::F, -1,  key::Escape, key::G,
      key::C,     key::Q, key::E, '1',    '3',    '4', '2'};
  static constexpr int kLeftTriggerKey = key::H;
  static constexpr std::array<int, 2> kRightTriggerKeys = {'a', 'v'};

  // Starts the game-controller layer (pads plugged in already arrive as events). `window` may
  // be null: then no cursor moves in menus.
  SdlGamepad(Engine& engine, SDL_Window* window);
  ~SdlGamepad();
  SdlGamepad(const SdlGamepad&) = delete;
  SdlGamepad& operator=(const SdlGamepad&) = delete;

  // True when the event was a pad's, and it has been fed in.
  bool handle(const SDL_Event& e);
  // Once a frame, after the events: the right stick's look for `seconds` of real time.
  void frame(float seconds);
  void setTap(InputTap* tap) { tap_ = tap; }
  int connected() const { return static_cast<int>(pads_.size()); }
  // Whether a mouse motion to `screenPx` is the cursor the pad moved: it is no look.
  bool ownMotion(Vec2 screenPx);
  // Rumble on every open pad that has a motor.
  void rumble(float strength, float seconds);

 private:
  struct Pad;
  void opened(int deviceIndex);
  void closed(int instanceId);
  void feedKey(int code, bool held);
  void feedAxis(std::string_view name, float value);
  void button(int sdlButton, bool down);
  void axisMoved(Pad& pad, int sdlAxis, float value);
  void refreshSticks(Pad& pad);
  bool inMenu() const;
  void moveSelection(float dx, float dy);
  void usedPad();

  Engine& engine_;
  Input& input_;
  UiSystem& ui_;
  SDL_Window* window_;
  InputTap* tap_ = nullptr;
  bool started_ = false;
  std::vector<std::unique_ptr<Pad>> pads_;
  std::array<int, key::kCount> holders_{};  // pad buttons holding each key
  bool hasSelection_ = false;
  Vec2 selection_;  // canvas centre of the chosen button
  bool clicking_ = false;
  bool warped_ = false;  // a cursor move of ours is on its way as a motion event
  Vec2 warpedTo_;
  Vec2 lookStick_;  // the right stick past its dead zone
  float moveX_ = 0, moveY_ = 0;
};

}  // namespace engine
