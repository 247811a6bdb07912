/*
 * Turns SDL events into the engine's keys, axes and interface pointers, and owns the OpenGL window
 * they arrive through. Once a frame, pollEvents() drains the queue: the gamepads get first refusal
 * of each event and handle() sorts the rest into key(), mouseMotion() or the pointer calls. held_,
 * mouseDown_ and fingers_ remember what is down, so repeats are dropped and losing the focus can
 * let go of it all. locked_ decides whether mouse motion turns the view or moves a cursor. Where a
 * tap or a renderer is set, it is told of the same input.
 */
#include "platform/drivers/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/drivers/SdlGamepad.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

namespace engine {
namespace {

constexpr float kLookPerCanvasUnit = 0.1f;
constexpr float kScrollPerNotch = 0.1f;
// Follows Mouse0 (323) and Mouse1 (324) in the same code range.
constexpr int kMouse2 = 325;

// With only an X display named, keep SDL from probing for Wayland, which complains on stderr.
void preferX11WhenOnlyXIsNamed() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  // An empty variable counts as unset, and a driver already chosen through SDL_VIDEODRIVER wins.
  // The hint works only before the video subsystem starts, so callers run this ahead of
  // SDL_InitSubSystem.
  if (x && *x && (!wl || !*wl) && !std::getenv("SDL_VIDEODRIVER"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

// SDL gives keys without a character keycodes far above 127, so they need the table; characters
// pass through by value at the end.
int codeFor(SDL_Keycode k) {
  switch (k) {
    case SDLK_UP:
      return key::UpArrow;
    case SDLK_DOWN:
      return key::DownArrow;
    case SDLK_RIGHT:
      return key::RightArrow;
    case SDLK_LEFT:
      return key::LeftArrow;
    case SDLK_LSHIFT:
      return key::LeftShift;
    case SDLK_RSHIFT:
      return 303;
    case SDLK_LCTRL:
      return key::LeftControl;
    case SDLK_RCTRL:
      return 305;
    case SDLK_LALT:
      return 308;
    case SDLK_RALT:
      return 307;
    case SDLK_KP_ENTER:
      return 271;
    case SDLK_INSERT:
      return 277;
    case SDLK_HOME:
      return 278;
    case SDLK_END:
      return 279;
    case SDLK_PAGEUP:
      return 280;
    case SDLK_PAGEDOWN:
      return 281;
    default:
      break;
  }
  // The twelve keycodes are consecutive, so F5 gives 282 + 4 = 286.
  if (k >= SDLK_F1 && k <= SDLK_F12) return 282 + static_cast<int>(k - SDLK_F1);
  // Printable keys, Space, Return, Escape, Tab, Backspace and Delete are their ASCII codes.
  if (k > 0 && k < 128) return static_cast<int>(k);
  // key() drops negative codes, so an unmapped key does nothing.
  return -1;
}

}  // namespace

void* SdlWindow::glProcAddress(const char* name) {
  return SDL_GL_GetProcAddress(name);
}

bool SdlWindow::displayAvailable(std::string& why) {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  if ((!x || !*x) && (!wl || !*wl)) {
    why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  preferX11WhenOnlyXIsNamed();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = std::string("the display cannot be used: ") + SDL_GetError();
    return false;
  }
  // SDL counts subsystem starts, so this undoes only the start made above and leaves a window that
  // is already open running.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

// Each failure undoes the steps before it in reverse order, and reads SDL_GetError() first because
// the cleanup calls could replace the message.
std::unique_ptr<SdlWindow> SdlWindow::open(Engine& engine, int width, int height,
                                           std::string& error) {
  // The runner handles Ctrl-C itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A click that brings the window forward also presses what it lands on.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  preferX11WhenOnlyXIsNamed();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start the video: ") + SDL_GetError();
    return nullptr;
  }
  // Attributes shape the window's pixel format as well as the context, so they must be set before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* w =
      SDL_CreateWindow("Shiftbot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    error = std::string("cannot get an OpenGL 3.3 core context: ") + SDL_GetError();
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(w, ctx);
  // The constructor is private, which rules out make_unique. From here the destructor owns both
  // the window and the context.
  return std::unique_ptr<SdlWindow>(new SdlWindow(engine, w, ctx));
}

SdlWindow::SdlWindow(Engine& engine, SDL_Window* window, void* context)
    : engine_(engine),
      ui_(engine.service<UiSystem>()),
      input_(engine.input()),
      window_(window),
      context_(context) {
  // The array has no initialiser, and a slot holding anything but a negative number would look
  // taken.
  fingers_.fill(-1);
  refreshSizes();
  pads_ = std::make_unique<SdlGamepad>(engine, window);
}

// The pads feed input on their own path, so they need the tap too. Only the pointer is kept; the
// tap must stay alive until it is replaced.
void SdlWindow::setInputTap(InputTap* tap) {
  tap_ = tap;
  pads_->setTap(tap);
}

SdlWindow::~SdlWindow() {
  // Members are normally destroyed after this body has run, which would leave the pads alive past
  // the window and the video subsystem. Resetting them here ends them first.
  pads_.reset();
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // The last one out lets SDL free what it holds (its D-Bus connection among them).
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void SdlWindow::setRenderer(Renderer* renderer) {
  renderer_ = renderer;
  // refreshSizes() reports a size only when it runs, so a renderer attached later is given the
  // current one at once.
  if (renderer_) renderer_->setDrawableSize(drawableW_, drawableH_);
}

// Window units and drawable pixels differ on a high-DPI display: a 1280x720 window may have a
// 2560x1440 drawable. The interface works in window units, as mouse events do, and the renderer in
// pixels. An empty window size is not passed to the interface.
void SdlWindow::refreshSizes() {
  SDL_GetWindowSize(window_, &width_, &height_);
  SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
  if (width_ > 0 && height_ > 0)
    ui_.setScreenSize(static_cast<float>(width_), static_cast<float>(height_));
  if (renderer_) renderer_->setDrawableSize(drawableW_, drawableH_);
}

bool SdlWindow::shown() const {
  const uint32_t flags = SDL_GetWindowFlags(window_);
  return (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0 && drawableW_ > 0 &&
         drawableH_ > 0;
}

void SdlWindow::swap() {
  SDL_GL_SwapWindow(window_);
}

bool SdlWindow::setSwapInterval(int interval) {
  return SDL_GL_SetSwapInterval(interval) == 0;
}

float SdlWindow::refreshRate() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  // SDL reports a rate of 0 when it does not know it, so that case falls through to 60 along with
  // the failed queries.
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    return static_cast<float>(mode.refresh_rate);
  return 60;
}

void SdlWindow::setFullscreen(bool on) {
  // The flag follows only a change SDL accepted, so the next F11 toggles from the real state.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen_ = on;
  refreshSizes();
}

void SdlWindow::setScreenSaverAllowed(bool allowed) {
  // The initial -1 equals neither 0 nor 1, so the first call gets through to SDL; after that only
  // changes do.
  if (screenSaver_ == static_cast<int>(allowed)) return;
  screenSaver_ = allowed;
  if (allowed)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

void SdlWindow::setLook(float sensitivity, bool invertY) {
  // std::clamp would let NaN through and poison every look delta. Infinity also becomes 1, not 10.
  sensitivity_ = std::isfinite(sensitivity) ? std::clamp(sensitivity, 0.05f, 10.f) : 1.f;
  invertY_ = invertY;
}

Vec2 SdlWindow::lookDelta(Vec2 rel, Vec2 window, float sensitivity, bool invertY) {
  // By canvas units, so a turn takes the same hand movement in a small window and a large one.
  const float k = interfaceScale(window);
  // At sensitivity 1 and an interface scale of 2 this is 0.1 / 2 = 0.05 per window unit, so a move
  // of 20 right and 10 down gives {1, -0.5}. The sign of y turns because SDL counts downwards.
  const float per = kLookPerCanvasUnit * sensitivity / k;
  return {rel.x * per, (invertY ? rel.y : -rel.y) * per};
}

void SdlWindow::mouseMotion(Vec2 pos, Vec2 rel) {
  if (locked_) {
    const Vec2 d = lookDelta(rel, size(), sensitivity_, invertY_);
    if (tap_) tap_->axisDelta("Mouse X", d.x), tap_->axisDelta("Mouse Y", d.y);
    input_.addAxisDelta("Mouse X", d.x);
    input_.addAxisDelta("Mouse Y", d.y);
    return;
  }
  // A free cursor points; it turns nothing.
  input_.setMousePosition(pos);
  if (pads_ && pads_->ownMotion(pos)) return;  // the pad moved it onto a button
  // With the left button down the motion drags pointer 0; otherwise it only hovers.
  if (mouseDown_) {
    if (tap_) tap_->pointer(InputTap::Pointer::Move, 0, pos);
    ui_.pointerMove(0, pos);
  } else {
    ui_.pointerHover(pos);
  }
}

void SdlWindow::updatePointerLock() {
  // SDL holds the capture back itself while another window has the focus.
  const bool want = ui_.pointerLocked();
  // This runs twice per poll; without the early return the cursor would be put back in the middle
  // each time.
  if (want == locked_) return;
  locked_ = want;
  // Where relative mode cannot be had, the view still turns; the cursor just stays visible.
  SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
  if (want) {
    // What was hovered is not under a cursor any more; a click now aims at the middle.
    ui_.pointerHover({-1, -1});
    input_.setMousePosition({width_ * 0.5f, height_ * 0.5f});
  } else {
    SDL_WarpMouseInWindow(window_, width_ / 2, height_ / 2);
    input_.setMousePosition({width_ * 0.5f, height_ * 0.5f});
  }
}

void SdlWindow::pollEvents() {
  // Applies what the interface changed since the last poll, so the events below are read in the
  // right mode.
  updatePointerLock();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN) input_.setPadInUse(false);
    if (!pads_->handle(e)) handle(e);
  }
  const uint64_t now = SDL_GetTicks64();
  // In seconds: 16 ms gives 0.016. The first poll has no earlier time to measure from and passes
  // 0.
  pads_->frame(lastPoll_ ? static_cast<float>(now - lastPoll_) / 1000.f : 0.f);
  lastPoll_ = now;
  // A panel opened or closed by this frame's keys changes the capture before the frame runs.
  updatePointerLock();
}

void SdlWindow::key(int code, bool down) {
  // The range test must come before the array access. Comparing with the held state makes a second
  // press or a stray release harmless to the axes and the tap.
  if (code < 0 || code >= key::kCount || held_[code] == down) return;
  held_[code] = down;
  switch (code) {
    // The walking keys feed the movement axes only: a game may give their codes other meanings
    // (the on-screen fire button reports itself as 'a').
    case 'w':
    case 'a':
    case 's':
    case 'd':
    case key::UpArrow:
    case key::DownArrow:
    case key::LeftArrow:
    case key::RightArrow:
      updateAxes();
      break;
    default:
      if (tap_) tap_->key(code, down);
      input_.setKey(code, down);
      break;
  }
}

// Works from held_ as a whole, not from the key that changed: W with Up still gives 1, letting go
// of one of them keeps 1, and W with S gives 0.
void SdlWindow::updateAxes() {
  auto either = [&](int a, int b) { return held_[a] || held_[b] ? 1.f : 0.f; };
  const float v = either('w', key::UpArrow) - either('s', key::DownArrow);
  const float h = either('d', key::RightArrow) - either('a', key::LeftArrow);
  if (tap_) tap_->axis("Vertical", v), tap_->axis("Horizontal", h);
  input_.setAxis("Vertical", v);
  input_.setAxis("Horizontal", h);
}

void SdlWindow::pointerDown(int id, Vec2 pos) {
  // Looked up before the interface handles the press, since that may change what lies under the
  // point.
  GameObject* target = ui_.pointerTargetAt(pos);
  if (tap_) tap_->pointer(InputTap::Pointer::Down, id, pos);
  ui_.pointerDown(id, pos);
  if (renderer_) renderer_->pointerPressed(id, target);
}

void SdlWindow::pointerUp(int id, Vec2 pos) {
  if (tap_) tap_->pointer(InputTap::Pointer::Up, id, pos);
  ui_.pointerUp(id, pos);
  if (renderer_) renderer_->pointerReleased(id);
}

// Keys go through key(), so the axes return to 0 and the releases are reported. Pointers are
// cancelled instead of released. With mouseDown_ and the finger slots cleared, a later button or
// finger release finds nothing to end.
void SdlWindow::releaseEverything() {
  for (int code = 0; code < key::kCount; ++code)
    if (held_[code]) key(code, false);
  mouseDown_ = false;
  fingers_.fill(-1);
  if (tap_) tap_->pointersCancelled();
  ui_.cancelAll();
  if (renderer_) renderer_->pointersCleared();
}

void SdlWindow::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      // Only raises a flag for the caller to read; the window stays open until its owner destroys
      // it.
      closeRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          refreshSizes();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          releaseEverything();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          closeRequested_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      if (e.key.keysym.sym == SDLK_F11) {
        // Ignoring repeats keeps a held F11 from flipping back and forth. The key never reaches
        // key(), so the game does not see it.
        if (down && !e.key.repeat) setFullscreen(!fullscreen_);
        break;
      }
      if (!e.key.repeat) key(codeFor(e.key.keysym.sym), down);
      break;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // a finger, seen as such below
      mouseMotion({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)},
                  {static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)});
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL also reports touches as mouse events; taking both would press pointer 0 along with the
      // finger's own pointer.
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      const Vec2 pos{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
      if (e.button.button == SDL_BUTTON_LEFT) {
        key(key::Mouse0, down);
        // Captured, the button fires; a press begun on a panel still ends there.
        if (down && !mouseDown_ && !locked_) {
          mouseDown_ = true;
          pointerDown(0, pos);
        } else if (!down && mouseDown_) {
          mouseDown_ = false;
          pointerUp(0, pos);
        }
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        key(key::Mouse1, down);
      } else if (e.button.button == SDL_BUTTON_MIDDLE) {
        key(kMouse2, down);
      }
      break;
    }
    case SDL_MOUSEWHEEL: {
      // A flipped wheel reports reversed signs, so they are turned back: y = -2 becomes 2 notches,
      // an axis delta of 0.2.
      const float notches = static_cast<float>(e.wheel.y) *
                            (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f);
      if (tap_) tap_->axisDelta("Mouse ScrollWheel", notches * kScrollPerNotch);
      input_.addAxisDelta("Mouse ScrollWheel", notches * kScrollPerNotch);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions arrive as fractions of the window: x = 0.5 in a width of 1280 is 640.
      const Vec2 pos{e.tfinger.x * static_cast<float>(width_),
                     e.tfinger.y * static_cast<float>(height_)};
      int slot = -1;
      for (int i = 0; i < static_cast<int>(fingers_.size()); ++i)
        if (fingers_[i] == e.tfinger.fingerId) slot = i;
      if (e.type == SDL_FINGERDOWN) {
        // Takes the lowest free slot, unless the finger already has one. With all ten taken the
        // finger is ignored, and its later motion and release match no slot either.
        if (slot < 0)
          for (int i = 0; i < static_cast<int>(fingers_.size()) && slot < 0; ++i)
            if (fingers_[i] < 0) slot = i;
        if (slot < 0) break;  // more fingers than anyone plays with
        fingers_[slot] = e.tfinger.fingerId;
        input_.setMousePosition(pos);
        // Pointer 0 belongs to the mouse, so slot 0 is pointer 1.
        pointerDown(slot + 1, pos);
      } else if (slot >= 0 && e.type == SDL_FINGERMOTION) {
        if (tap_) tap_->pointer(InputTap::Pointer::Move, slot + 1, pos);
        ui_.pointerMove(slot + 1, pos);
      } else if (slot >= 0) {
        // Frees the slot for the next touch: if pointer 1 lifts while pointer 2 stays, a new
        // finger becomes pointer 1.
        fingers_[slot] = -1;
        pointerUp(slot + 1, pos);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace engine
