#pragma once
// The game window (SDL2) with its OpenGL 3.3 core context, and the input back end: keys and
// axes into engine::Input, mouse buttons and fingers into UiSystem as pointers.
//
// - Keys by their codes (letters as lowercase ASCII, Space 32, arrows 273..276...); W/S/A/D and
//   the arrows feed "Vertical" and "Horizontal". F11 switches full screen.
// - While the interface asks for it (UiSystem::pointerLocked: the game's own view is on top)
//   the mouse is captured in relative mode and its motion feeds "Mouse X" and "Mouse Y" (0.1
//   per canvas unit at sensitivity 1, up positive, turned over with invert-Y); the left button
//   is then key 323 (Mouse0) alone, aimed at the middle of the screen. Otherwise the cursor is
//   free, moves turn nothing, hovering lights controls and the left button is pointer 0 as well.
//   The wheel feeds "Mouse ScrollWheel" (0.1 a notch); the right button is key 324.
// - Fingers are pointers 1, 2, ... for as long as each touches, several at once.
// - Losing the focus lets go of every key and pointer, so nothing stays held.
// - Gamepads: see SdlGamepad.
#include <array>
#include <memory>
#include <string>

#include "platform/core/Input.h"
#include "platform/core/Math.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class Engine;
class Renderer;
class SdlGamepad;
class UiSystem;

class SdlWindow {
 public:
  static constexpr int kDefaultWidth = 1280, kDefaultHeight = 720;

  // Whether a window can be opened here: DISPLAY or WAYLAND_DISPLAY names a display and SDL's
  // video starts on it. Otherwise false, with the reason.
  static bool displayAvailable(std::string& why);
  // Fetches an OpenGL function of the current context (for the renderer).
  static void* glProcAddress(const char* name);
  // Null, with `error` set, when the window or its OpenGL 3.3 context cannot be made.
  static std::unique_ptr<SdlWindow> open(Engine& engine, int width, int height, std::string& error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Presses are reported to it for the pressed look; its picture size follows the window.
  void setRenderer(Renderer* renderer);
  // Hands over everything that happened since the last call.
  void pollEvents();
  bool closeRequested() const { return closeRequested_; }
  // Not minimised or hidden: worth drawing.
  bool shown() const;
  Vec2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  int drawableWidth() const { return drawableW_; }
  int drawableHeight() const { return drawableH_; }
  void swap();
  // Waits for `interval` display refreshes per swap (0: none). False when the driver refused.
  bool setSwapInterval(int interval);
  float refreshRate() const;
  bool fullscreen() const { return fullscreen_; }
  void setFullscreen(bool on);
  void setScreenSaverAllowed(bool allowed);
  // Shown what the keyboard, mouse, fingers and pads feed in; null for none.
  void setInputTap(InputTap* tap);
  // The look per mouse move: a factor (kept in 0.05..10) and whether up looks down.
  void setLook(float sensitivity, bool invertY);
  bool pointerCaptured() const { return locked_; }
  // Axis deltas ("Mouse X", "Mouse Y") for a relative move of `relPx` in a window of
  // `windowPx`.
  static Vec2 lookDelta(Vec2 relPx, Vec2 windowPx, float sensitivity, bool invertY);
  // The mouse moved to `pos` by `rel` (window pixels), as SDL reports it.
  void mouseMotion(Vec2 pos, Vec2 rel);

 private:
  SdlWindow(Engine& engine, SDL_Window* window, void* context);
  void handle(const SDL_Event& e);
  void key(int code, bool down);
  void updatePointerLock();
  void updateAxes();
  void pointerDown(int id, Vec2 pos);
  void pointerUp(int id, Vec2 pos);
  void releaseEverything();
  void refreshSizes();

  Engine& engine_;
  UiSystem& ui_;
  Input& input_;
  SDL_Window* window_;
  void* context_;
  Renderer* renderer_ = nullptr;
  int width_ = kDefaultWidth, height_ = kDefaultHeight;
  int drawableW_ = kDefaultWidth, drawableH_ = kDefaultHeight;
  bool closeRequested_ = false;
  bool fullscreen_ = false;
  int screenSaver_ = -1;  // unknown
  std::array<bool, key::kCount> held_{};
  bool mouseDown_ = false;
  bool locked_ = false;
  float sensitivity_ = 1;
  bool invertY_ = false;
  std::array<long long, 10> fingers_;  // SDL finger ids by pointer slot; -1 free
  InputTap* tap_ = nullptr;
  std::unique_ptr<SdlGamepad> pads_;
  uint64_t lastPoll_ = 0;  // SDL ticks
};

}  // namespace engine
