#pragma once
#include "platform/core/Math.h"

namespace engine {

// Screen rectangle on the reference canvas (1280 x 720, origin top left), in canvas units.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
