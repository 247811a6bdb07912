// Draws the game's icon at build time: the robot's head on the blue of the game's buttons,
// written with the game's own PNG writer, so no picture is kept in the repository.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/render/PngWriter.h"

namespace {

struct Rgb {
  float r, g, b;
};

// Coverage of a rounded box centred on (cx, cy), for soft edges.
float box(float x, float y, float cx, float cy, float hw, float hh, float radius) {
  const float dx = std::fabs(x - cx) - (hw - radius);
  const float dy = std::fabs(y - cy) - (hh - radius);
  const float ox = std::fmax(dx, 0.f), oy = std::fmax(dy, 0.f);
  const float d = std::sqrt(ox * ox + oy * oy) + std::fmin(std::fmax(dx, dy), 0.f) - radius;
  return std::fmin(1.f, std::fmax(0.f, 0.5f - d));
}

Rgb mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SIZE OUT.png\n", argv[0]);
    return 2;
  }
  const int n = std::atoi(argv[1]);
  if (n < 16 || n > 1024) {
    std::fprintf(stderr, "size %s is not from 16 to 1024\n", argv[1]);
    return 2;
  }
  std::vector<uint8_t> rgb(static_cast<size_t>(n) * n * 3);
  const Rgb backTop{0.25f, 0.5f, 0.9f}, backBottom{0.1f, 0.22f, 0.5f};
  const Rgb metal{0.82f, 0.84f, 0.88f}, dark{0.12f, 0.13f, 0.16f}, eye{1.f, 0.75f, 0.15f};
  for (int py = 0; py < n; ++py)
    for (int px = 0; px < n; ++px) {
      // Work on a 64-unit grid whatever the size.
      const float x = (px + 0.5f) * 64.f / n, y = (py + 0.5f) * 64.f / n;
      const float s = 64.f / n;
      auto cover = [&](float cx, float cy, float hw, float hh, float r) {
        return box(x / s, y / s, cx / s, cy / s, hw / s, hh / s, r / s);
      };
      Rgb c = mix(backTop, backBottom, y / 64.f);
      c = mix(c, dark, cover(32, 6, 1.5f, 5, 1));   // aerial
      c = mix(c, metal, cover(32, 34, 22, 19, 6));  // head
      c = mix(c, metal, cover(7, 34, 4, 8, 2));     // ears
      c = mix(c, metal, cover(57, 34, 4, 8, 2));
      c = mix(c, dark, cover(32, 30, 17, 8, 4));   // visor
      c = mix(c, eye, cover(24, 30, 5, 3.5f, 2));  // eyes
      c = mix(c, eye, cover(40, 30, 5, 3.5f, 2));
      c = mix(c, dark, cover(32, 45, 10, 2, 1));  // mouth grille
      const size_t at = (static_cast<size_t>(py) * n + px) * 3;
      rgb[at] = static_cast<uint8_t>(std::lround(c.r * 255));
      rgb[at + 1] = static_cast<uint8_t>(std::lround(c.g * 255));
      rgb[at + 2] = static_cast<uint8_t>(std::lround(c.b * 255));
    }
  std::string error;
  if (!engine::writePng(argv[2], n, n, rgb, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
