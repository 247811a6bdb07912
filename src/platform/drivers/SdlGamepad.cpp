/*
 * Turns SDL controller events into the keys, axes and pointer clicks of the engine's Input and UI.
 * handle() sorts the events and drops repeats; buttons and triggers end in feedKey(), sticks in
 * refreshSticks(). A held right stick sends no new events, so frame() must run once a frame to
 * keep the look turning. In a menu, button() diverts the d-pad and A to a chosen on-screen button
 * before they can become keys. The pads share one set of key counts, stick values and menu choice.
 */
#include "platform/drivers/SdlGamepad.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/LookPad.h"
#include "platform/ui/UiSystem.h"

namespace engine {

// What one pad was last known to hold. It is needed to drop repeated events and to let go of
// everything when the pad is unplugged.
struct SdlGamepad::Pad {
  SDL_GameController* controller = nullptr;
  int instanceId = -1;
  std::array<float, SDL_CONTROLLER_AXIS_MAX> axes{};
  bool leftTrigger = false, rightTrigger = false;
  std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
};

namespace {

// A stick past its round dead zone, rescaled so that the edge of the zone reads 0.
Vec2 outsideDeadZone(float x, float y) {
  // With a zone of 0.2, a tilt of (0.6, 0) reads (0.6 - 0.2) / 0.8 = 0.5. Only the length is
  // rescaled, so the direction stays, and a corner such as (1, 1) is cut to length 1.
  const float length = std::sqrt(x * x + y * y);
  // Also keeps the stick at rest, length 0, from the division below.
  if (length <= SdlGamepad::kDeadZone) return {};
  const float scaled =
      std::min(1.f, (length - SdlGamepad::kDeadZone) / (1 - SdlGamepad::kDeadZone));
  return {x / length * scaled, y / length * scaled};
}

float axisValue(Sint16 raw) {
  // The raw range reaches -32768, which would come out just below -1.
  return std::max(-1.f, static_cast<float>(raw) / 32767.f);
}

// Input takes a plain function and a pointer; the constructor passes this object as owner.
void rumbleMotor(void* owner, float strength, float seconds) {
  static_cast<SdlGamepad*>(owner)->rumble(strength, seconds);
}

}  // namespace

SdlGamepad::SdlGamepad(Engine& engine, SDL_Window* window)
    : engine_(engine), input_(engine.input()), ui_(engine.service<UiSystem>()), window_(window) {
  // Set before the subsystem starts. "0" keeps pad input out while the window is in the
  // background.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    log::warning(std::string("No gamepads: ") + SDL_GetError());
    // The object stays usable without pads, and started_ remains false so that the destructor does
    // not quit what never started.
    return;
  }
  started_ = true;
  input_.setRumbleMotor(&rumbleMotor, this);
}

SdlGamepad::~SdlGamepad() {
  // Input must drop its pointer to this object before the object goes, and the controllers must be
  // closed before their subsystem quits.
  input_.setRumbleMotor(nullptr, nullptr);
  for (auto& p : pads_) SDL_GameControllerClose(p->controller);
  pads_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepad::opened(int deviceIndex) {
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) return;
  // The device index is only good for opening. Later events name the pad by its instance id, so
  // that is what is kept.
  const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  for (auto& p : pads_)
    if (p->instanceId == id) {
      SDL_GameControllerClose(c);  // already open; SDL counts the second open
      return;
    }
  auto pad = std::make_unique<Pad>();
  pad->controller = c;
  pad->instanceId = id;
  const char* name = SDL_GameControllerName(c);
  log::info(std::string("Gamepad connected: ") + (name ? name : "unnamed") + ".");
  pads_.push_back(std::move(pad));
}

void SdlGamepad::closed(int instanceId) {
  for (size_t i = 0; i < pads_.size(); ++i) {
    Pad& p = *pads_[i];
    if (p.instanceId != instanceId) continue;
    // Nothing stays held by a pad that has gone.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
      if (p.buttons[b]) button(b, false), p.buttons[b] = false;
    // Goes through the holder counts, so a key that another pad still holds stays down.
    if (p.leftTrigger) feedKey(kLeftTriggerKey, false);
    if (p.rightTrigger)
      for (int k : kRightTriggerKeys) feedKey(k, false);
    // Feeds the sticks as centred; otherwise the last tilt would go on moving the player.
    p.axes.fill(0);
    refreshSticks(p);
    // p refers into pads_, so the controller is closed before the erase destroys it.
    SDL_GameControllerClose(p.controller);
    pads_.erase(pads_.begin() + static_cast<long>(i));
    log::info("Gamepad disconnected.");
    return;
  }
}

void SdlGamepad::usedPad() {
  input_.setPadInUse(true);
}

void SdlGamepad::feedKey(int code, bool held) {
  // Also drops the -1 that kButtonKeys has for a button without a key.
  if (code < 0 || code >= key::kCount) return;
  int& n = holders_[code];
  const bool was = n > 0;
  // Counts the holders, so the key goes down with the first and up with the last: the same button
  // on two pads runs 1, 2, 1, 0 and sends two changes, not four. The floor at 0 absorbs a release
  // whose press was used up by a menu.
  n = std::max(0, n + (held ? 1 : -1));
  if ((n > 0) == was) return;
  if (tap_) tap_->key(code, n > 0);
  input_.setKey(code, n > 0);
}

void SdlGamepad::feedAxis(std::string_view name, float value) {
  if (tap_) tap_->axis(name, value);
  input_.setAxis(name, value);
}

bool SdlGamepad::inMenu() const {
  if (engine_.timeScale() == 0) return true;
  return engine_.findObjectsOfType<LookPad>().empty();
}

void SdlGamepad::moveSelection(float dx, float dy) {
  std::vector<Button*> buttons;
  for (Button* b : engine_.findObjectsOfType<Button>())
    if (b->interactable && b->isActiveAndEnabled()) buttons.push_back(b);
  if (buttons.empty()) return;
  Button* best = nullptr;
  float bestScore = 0;
  for (Button* b : buttons) {
    const Vec2 c = b->rect.center();
    float score;
    if (!hasSelection_) {
      // The first choice: the button nearest the middle, where dialogs put theirs.
      score = std::hypot(c.x - UiSystem::kReferenceWidth / 2, c.y - UiSystem::kReferenceHeight / 2);
    } else {
      // Distance in the pressed direction, and sideways from it. Going right from (100, 100), a
      // button at (300, 100) scores 200, while one at (200, 180) scores 100 + 2 * 80 = 260 and
      // loses although it is nearer.
      const float along = (c.x - selection_.x) * dx + (c.y - selection_.y) * dy;
      const float across = std::fabs((c.x - selection_.x) * dy - (c.y - selection_.y) * dx);
      // Leaves out what lies behind or straight beside, and the chosen button itself.
      if (along <= 1) continue;
      score = along + 2 * across;
    }
    if (!best || score < bestScore) {
      best = b;
      bestScore = score;
    }
  }
  // Nothing further that way: the choice stays where it is.
  if (!best) return;
  hasSelection_ = true;
  selection_ = best->rect.center();
  const Vec2 at = ui_.toScreen(selection_);
  // Set directly as well, so the hover follows even without a window to move the cursor in.
  input_.setMousePosition(at);
  if (window_) {
    // Rounded to whole pixels, because ownMotion() compares the motion event with this exactly.
    warpedTo_ = {std::round(at.x), std::round(at.y)};
    warped_ = true;
    SDL_WarpMouseInWindow(window_, static_cast<int>(warpedTo_.x), static_cast<int>(warpedTo_.y));
  }
}

void SdlGamepad::button(int b, bool down) {
  const bool dpad = b >= SDL_CONTROLLER_BUTTON_DPAD_UP && b <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
  if (down && inMenu()) {
    if (dpad) {
      const float dx = b == SDL_CONTROLLER_BUTTON_DPAD_LEFT    ? -1.f
                       : b == SDL_CONTROLLER_BUTTON_DPAD_RIGHT ? 1.f
                                                               : 0.f;
      const float dy = b == SDL_CONTROLLER_BUTTON_DPAD_UP     ? -1.f
                       : b == SDL_CONTROLLER_BUTTON_DPAD_DOWN ? 1.f
                                                              : 0.f;
      moveSelection(dx, dy);
      return;
    }
    // Without a choice A is not a click and falls through to its ordinary key.
    if (b == SDL_CONTROLLER_BUTTON_A && hasSelection_) {
      const Vec2 at = ui_.toScreen(selection_);
      if (tap_) tap_->pointer(InputTap::Pointer::Down, kCursorPointer, at);
      ui_.pointerDown(kCursorPointer, at);
      clicking_ = true;
      return;
    }
    if (b == SDL_CONTROLLER_BUTTON_B) hasSelection_ = false;
  }
  // Asked outside the menu test, because the press may have closed the menu and the release must
  // still reach the UI. selection_ keeps its value when hasSelection_ is dropped, so there is
  // still a place to release at.
  if (!down && b == SDL_CONTROLLER_BUTTON_A && clicking_) {
    clicking_ = false;
    const Vec2 at = ui_.toScreen(selection_);
    if (tap_) tap_->pointer(InputTap::Pointer::Up, kCursorPointer, at);
    ui_.pointerUp(kCursorPointer, at);
    return;
  }
  if (b >= 0 && b < static_cast<int>(kButtonKeys.size())) feedKey(kButtonKeys[b], down);
}

void SdlGamepad::refreshSticks(Pad& p) {
  const Vec2 move =
      outsideDeadZone(p.axes[SDL_CONTROLLER_AXIS_LEFTX], p.axes[SDL_CONTROLLER_AXIS_LEFTY]);
  // SDL's stick y grows downwards; "Vertical" is forward positive.
  if (move.x != moveX_) feedAxis("Horizontal", moveX_ = move.x);
  // Fed only on a change, so a resting stick does not keep overwriting an axis that the keyboard
  // or the on-screen controls have set.
  if (-move.y != moveY_) feedAxis("Vertical", moveY_ = -move.y);
  lookStick_ =
      outsideDeadZone(p.axes[SDL_CONTROLLER_AXIS_RIGHTX], p.axes[SDL_CONTROLLER_AXIS_RIGHTY]);
  // Moving a stick ends the menu choice; the next d-pad press starts again from the middle of the
  // screen.
  if (move.x != 0 || move.y != 0 || lookStick_.x != 0 || lookStick_.y != 0) hasSelection_ = false;
}

void SdlGamepad::axisMoved(Pad& p, int a, float v) {
  if (a < 0 || a >= SDL_CONTROLLER_AXIS_MAX) return;
  p.axes[a] = v;
  if (a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
    const bool right = a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    bool& held = right ? p.rightTrigger : p.leftTrigger;
    const bool now = v >= kTriggerDown;
    // Only crossing the threshold counts: going from 0.4 through 0.6 to 0.9 presses once. This
    // keeps presses and releases paired for the holder counts.
    if (now == held) return;
    held = now;
    usedPad();
    if (right)
      for (int k : kRightTriggerKeys) feedKey(k, now);
    else
      feedKey(kLeftTriggerKey, now);
    return;
  }
  refreshSticks(p);
  // Drift inside the dead zone does not count as using the pad.
  if (moveX_ != 0 || moveY_ != 0 || lookStick_.x != 0 || lookStick_.y != 0) usedPad();
}

bool SdlGamepad::handle(const SDL_Event& e) {
  auto padFor = [&](int id) -> Pad* {
    for (auto& p : pads_)
      if (p->instanceId == id) return p.get();
    return nullptr;
  };
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index; in the other events it is an instance id.
      opened(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      closed(e.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad* p = padFor(e.cbutton.which);
      const int b = e.cbutton.button;
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      // A repeated state would count the same button twice in holders_. The event still counts as
      // handled, since it was a pad's.
      if (!p || b < 0 || b >= SDL_CONTROLLER_BUTTON_MAX || p->buttons[b] == down) return true;
      p->buttons[b] = down;
      usedPad();
      button(b, down);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      if (Pad* p = padFor(e.caxis.which)) axisMoved(*p, e.caxis.axis, axisValue(e.caxis.value));
      return true;
    }
    default:
      return false;
  }
}

void SdlGamepad::frame(float seconds) {
  if (lookStick_.x == 0 && lookStick_.y == 0) return;
  // Caps a long frame at a tenth of a second: after a one-second stall at full tilt the look moves
  // by 1.2, not 12.
  const float s = std::clamp(seconds, 0.f, 0.1f) * kLookPerSecond;
  // Up on the stick looks up: "Mouse Y" is up positive, the stick's y down positive.
  const float dx = lookStick_.x * s, dy = -lookStick_.y * s;
  if (tap_) tap_->axisDelta("Mouse X", dx), tap_->axisDelta("Mouse Y", dy);
  input_.addAxisDelta("Mouse X", dx);
  input_.addAxisDelta("Mouse Y", dy);
}

bool SdlGamepad::ownMotion(Vec2 screenPx) {
  // Another position leaves the mark standing, as real mouse motion may arrive before the event of
  // the warp. A match uses the mark up, so the same spot counts as the player's motion next time.
  if (!warped_ || screenPx.x != warpedTo_.x || screenPx.y != warpedTo_.y) return false;
  warped_ = false;
  return true;
}

void SdlGamepad::rumble(float strength, float seconds) {
  const float s = std::clamp(strength, 0.f, 1.f);
  // Both motors get the same level, half strength being 32768 of 65535. The time is capped at 5
  // seconds, so a pad stops by itself even if no further call comes.
  const Uint16 level = static_cast<Uint16>(std::lround(s * 65535));
  const Uint32 ms = static_cast<Uint32>(std::lround(std::clamp(seconds, 0.f, 5.f) * 1000));
  for (auto& p : pads_) SDL_GameControllerRumble(p->controller, level, level, ms);
}

}  // namespace engine
