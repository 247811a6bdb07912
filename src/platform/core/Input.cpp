/*
 * Buffers input reported between frames and turns it into the steady state that game code reads
 * during a frame. The setters write only pending values, and key and axis changes also go to the
 * tap if one is set. beginFrame then moves the pending values into the current ones, finding
 * presses and releases by comparing the two. Axes and buttons are created when first set; reading
 * an unknown name gives 0 or false and creates nothing.
 */
#include "platform/core/Input.h"

#include <algorithm>
#include <cctype>

namespace engine {

// The reference holds only until another axis is added, as push_back may move the vector.
Input::Axis& Input::axis(std::string_view name) {
  for (Axis& a : axes_)
    if (a.name == name) return a;
  axes_.push_back(Axis{std::string(name)});
  return axes_.back();
}

Input::Button& Input::button(std::string_view name) {
  for (Button& b : buttons_)
    if (b.name == name) return b;
  buttons_.push_back(Button{std::string(name)});
  return buttons_.back();
}

float Input::getAxis(std::string_view name) const {
  for (const Axis& a : axes_)
    if (a.name == name) return a.value;
  return 0;
}

bool Input::getButton(std::string_view name) const {
  for (const Button& b : buttons_)
    if (b.name == name) return b.held;
  return false;
}

bool Input::getButtonDown(std::string_view name) const {
  for (const Button& b : buttons_)
    if (b.name == name) return b.down;
  return false;
}

void Input::setKey(int code, bool held) {
  if (!valid(code)) return;
  // Compared before pending_ is overwritten, so the tap hears a repeated report of the same state
  // only once.
  if (tap_ && pending_[code] != held) tap_->key(code, held);
  pending_[code] = held;
}
void Input::setAxis(std::string_view name, float value) {
  if (tap_) tap_->axis(name, value);
  axis(name).pending = value;
}
void Input::addAxisDelta(std::string_view name, float delta) {
  if (tap_) tap_->axisDelta(name, delta);
  axis(name).delta += delta;
}
void Input::setButton(std::string_view name, bool held) {
  button(name).pendingHeld = held;
}

// Keys and buttons held now still read as held until the next beginFrame, which then reports the
// key releases.
void Input::releaseAll() {
  pending_.fill(false);
  for (Axis& a : axes_) a.pending = 0;
  for (Button& b : buttons_) b.pendingHeld = false;
}

// A press sets down_ and keyEdges_ in one frame; in the next, pending_ equals held_, and keyEdges_
// alone makes the loop run to clear down_.
void Input::beginFrame() {
  // Most frames no key changes: then only last frame's presses and releases need clearing.
  if (keyEdges_ || pending_ != held_) {
    keyEdges_ = false;
    for (int i = 0; i < key::kCount; ++i) {
      down_[i] = pending_[i] && !held_[i];
      up_[i] = !pending_[i] && held_[i];
      held_[i] = pending_[i];
      keyEdges_ |= down_[i] || up_[i];
    }
  }
  for (Axis& a : axes_) {
    // The level persists while the delta lasts one frame: level 0.5 with two deltas of 0.25 reads
    // 1, then 0.5.
    a.value = a.pending + a.delta;
    a.delta = 0;
  }
  for (Button& b : buttons_) {
    b.down = b.pendingHeld && !b.held;
    b.held = b.pendingHeld;
  }
  mouse_ = pendingMouse_;
}

// The static buffers start zeroed and only their first character is written, so each stays
// terminated and the returned pointer stays valid.
const char* Input::keyName(int code) {
  static char letters[26][2];
  static char digits[10][2];
  if (code >= 'a' && code <= 'z') {
    letters[code - 'a'][0] = static_cast<char>(std::toupper(code));
    return letters[code - 'a'];
  }
  if (code >= '0' && code <= '9') {
    digits[code - '0'][0] = static_cast<char>(code);
    return digits[code - '0'];
  }
  switch (code) {
    case key::Space:
      return "Space";
    case key::Escape:
      return "Escape";
    case key::Return:
      return "Return";
    case key::Tab:
      return "Tab";
    case key::UpArrow:
      return "UpArrow";
    case key::DownArrow:
      return "DownArrow";
    case key::LeftArrow:
      return "LeftArrow";
    case key::RightArrow:
      return "RightArrow";
    case key::LeftShift:
      return "LeftShift";
    case key::LeftControl:
      return "LeftControl";
    default:
      return "None";
  }
}

// Letters map to their lower-case codes, so "A" and "a" both give 97. Longer names are matched
// without regard to case against keyName, so a new named key needs an entry in both places.
int Input::keyCode(std::string_view name) {
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return std::tolower(static_cast<unsigned char>(name[0]));
  static constexpr int kNamed[] = {key::Space,     key::Escape,     key::Return,    key::Tab,
                                   key::UpArrow,   key::DownArrow,  key::LeftArrow, key::RightArrow,
                                   key::LeftShift, key::LeftControl};
  auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  };
  for (int code : kNamed)
    if (same(name, keyName(code))) return code;
  return -1;
}

}  // namespace engine
