#pragma once
#include <algorithm>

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

}  // namespace engine
