#pragma once
#include <algorithm>

#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace engine {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  // Same colour, another opacity (kept in 0..1), for fades.
  constexpr Color withAlpha(float alpha) const { return {r, g, b, std::clamp(alpha, 0.f, 1.f)}; }
};

// Screen rectangle on the reference canvas (1280 x 720, origin top left), in canvas units.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  constexpr bool operator==(const Rect&) const = default;
};

// Base of the user-interface widgets: a rectangle the renderer draws and a colour. `rect` is
// absolute on the reference canvas (not relative to the parent) so a scene states exactly where
// each widget sits; UiSystem maps it onto the real screen.
class Widget : public Behaviour {
 public:
  Rect rect;
  Color color;
  bool raycastTarget = true;

  float alpha() const { return color.a; }
  void setAlpha(float a) { color = color.withAlpha(a); }

  // Whether a pointer landing on this widget stops here (drawn, enabled, and not switched off).
  virtual bool acceptsPointer() const { return raycastTarget && isActiveAndEnabled(); }
};

}  // namespace engine
