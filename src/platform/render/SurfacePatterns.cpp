/*
 * Computes square RGBA images for ground and wall surfaces, and works out where a shape's corners
 * fall on them. buildSurfacePattern walks the texels, passes each position to the function for the
 * chosen surface and packs the float colour it returns into bytes. Randomness comes only from
 * hashing a position with a salt, so no state is shared and the result repeats exactly. surfaceUv
 * never reads the pixels, but it divides by the same kFacadeCells that facade draws with, which
 * keeps whole windows on whole bays.
 */
#include "platform/render/SurfacePatterns.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr int kSize = kSurfacePatternSize;

// A hash of its own: the patterns must not draw on the game's seeded random source.
uint32_t hash(uint32_t x, uint32_t y, uint32_t salt) {
  // unit keeps only the low 24 bits, so the shifts and second multiply carry high bits down to
  // where they count. Another salt gives a different field for the same position.
  uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ salt * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x85EBCA6Bu;
  h ^= h >> 16;
  return h;
}

// The result is in [0, 1): 24 bits fit a float exactly, so it never rounds up to 1.
float unit(uint32_t h) {
  return static_cast<float>(h & 0xFFFFFF) / 16777216.f;
}

// Smooth noise that wraps round the pattern, `cells` lattice points each way.
float valueNoise(float x, float y, int cells, uint32_t salt) {
  const float fx = x * cells / kSize, fy = y * cells / kSize;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - x0, ty = fy - y0;
  const auto at = [&](int i, int j) {
    // Wrapping the index makes opposite edges meet: with 4 cells, x = 255 lies between points 3
    // and 4, and 4 reads point 0 again.
    return unit(hash(static_cast<uint32_t>((i % cells + cells) % cells),
                     static_cast<uint32_t>((j % cells + cells) % cells), salt));
  };
  // These weights have zero slope at the lattice points, so no creases show where cells meet.
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

struct Texel {
  // Only own has a default; a three-value initialiser therefore leaves it 0, a texel wholly tinted
  // by the mesh.
  float r, g, b, own = 0;
};

void put(std::vector<uint8_t>& out, int x, int y, Texel t) {
  const auto byte = [](float v) {
    // Colours may exceed 1 (grass can approach 1.24), so clamp before the cast; adding 0.5 rounds
    // to nearest.
    return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
  };
  uint8_t* p = &out[(static_cast<size_t>(y) * kSize + x) * 4];
  p[0] = byte(t.r);
  p[1] = byte(t.g);
  p[2] = byte(t.b);
  p[3] = byte(t.own);
}

Texel grass(int x, int y) {
  const float broad = valueNoise(x, y, 4, 1), fine = valueNoise(x, y, 32, 2);
  const float blade = unit(hash(x, y, 3)) > 0.93f ? 0.12f : 0;
  const float k = 0.78f + 0.22f * broad + 0.12f * fine + blade;
  // Drier patches turn a little yellow.
  const float dry = std::max(0.f, broad - 0.6f);
  return {k + dry * 0.3f, k, k - dry * 0.2f};
}

Texel asphalt(int x, int y) {
  const float grain = unit(hash(x, y, 11));
  const float patch = valueNoise(x, y, 6, 12);
  float k = 0.86f + 0.1f * grain + 0.1f * patch;
  // With grain above 0.985, k passes 1.2, so put clamps a pebble to full white.
  if (grain > 0.985f) k += 0.25f;  // a light pebble
  return {k, k, k * 1.02f};
}

Texel paving(int x, int y) {
  constexpr int kSlab = kSize / 8;
  const int sx = x / kSlab, sy = y / kSlab;
  const int ix = x % kSlab, iy = y % kSlab;
  // Joints lie on a slab's two low sides; the next slab, or the next repeat, closes the others.
  if (ix < 2 || iy < 2) return {0.62f, 0.62f, 0.6f};  // the joints
  const float slab = 0.88f + 0.12f * unit(hash(sx, sy, 21));
  const float k = slab + 0.05f * (unit(hash(x, y, 22)) - 0.5f);
  return {k, k * 0.99f, k * 0.96f};
}

Texel facade(int x, int y) {
  constexpr int kCell = kSize / kFacadeCells;
  const int cx = x / kCell, cy = y / kCell;
  const int ix = x % kCell, iy = y % kCell;
  const float wall = 0.9f + 0.08f * valueNoise(x, y, 16, 31);
  // A band between floors, a frame round each window, and the glass.
  if (iy < 3) return {wall * 0.8f, wall * 0.8f, wall * 0.8f};
  // For a 32-texel cell the glass spans 6 to 25 across and 8 to 27 up, with a one-texel frame
  // outside it.
  const int wx0 = kCell / 5, wx1 = kCell - kCell / 5, wy0 = kCell / 4, wy1 = kCell - kCell / 7;
  if (ix < wx0 - 1 || ix >= wx1 + 1 || iy < wy0 - 1 || iy >= wy1 + 1) return {wall, wall, wall};
  if (ix < wx0 || ix >= wx1 || iy < wy0 || iy >= wy1) return {0.55f, 0.55f, 0.55f};
  // Hashing the cell, not the texel, lights or darkens a whole window together.
  const bool lit = unit(hash(cx, cy, 33)) < 0.14f;
  const float up = static_cast<float>(iy - wy0) / (wy1 - wy0);
  if (lit) return {0.92f, 0.76f - 0.08f * up, 0.45f - 0.1f * up, 1};
  // Glass darker low down, a little sky caught at the top.
  return {0.16f + 0.16f * up, 0.22f + 0.18f * up, 0.3f + 0.2f * up, 1};
}

}  // namespace

std::vector<uint8_t> buildSurfacePattern(Surface surface) {
  if (surface == Surface::Plain) return {};
  std::vector<uint8_t> out(static_cast<size_t>(kSize) * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      Texel t{1, 1, 1};
      switch (surface) {
        case Surface::Grass:
          t = grass(x, y);
          break;
        case Surface::Asphalt:
          t = asphalt(x, y);
          break;
        case Surface::Paving:
          t = paving(x, y);
          break;
        case Surface::Facade:
          t = facade(x, y);
          break;
        case Surface::Plain:
          break;
      }
      put(out, x, y, t);
    }
  return out;
}

SurfaceUv surfaceUv(Surface surface, Vec3 p, Vec3 n, Vec3 scale) {
  if (surface == Surface::Plain) return {};
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  // The face's two axes: along x and z on top, across and up on a side.
  float pa, pb, sa, sb;
  // The absolute value sends undersides here too, and ties count as top.
  const bool top = ay >= ax && ay >= az;
  if (top) {
    pa = p.x, pb = p.z, sa = scale.x, sb = scale.z;
  } else if (ax >= az) {
    pa = p.z, pb = p.y, sa = scale.z, sb = scale.y;
  } else {
    pa = p.x, pb = p.y, sa = scale.x, sb = scale.y;
  }
  SurfaceUv out;
  out.layer = static_cast<uint8_t>(surface);
  if (surface == Surface::Facade) {
    // A fresh result drops the layer set above, giving the plain colour.
    if (top) return {};  // roofs and floors
    // A 10 m wall rounds to 3 bays, so u runs from 0 to 3/8; the max keeps one bay on walls under
    // 1.5 m.
    const float bays = std::max(1.f, std::round(sa / kFacadeBay));
    const float floors = std::max(1.f, std::round(sb / kFacadeFloor));
    out.u = (pa + 0.5f) * bays / kFacadeCells;
    out.v = (pb + 0.5f) * floors / kFacadeCells;
    return out;
  }
  // Metres a pattern covers.
  const float tile = surface == Surface::Grass ? 6.f : surface == Surface::Asphalt ? 5.f : 4.f;
  // Adding 0.5 starts a corner at -0.5 from zero: 12 m of grass runs u from 0 to 2.
  out.u = (pa + 0.5f) * sa / tile;
  out.v = (pb + 0.5f) * sb / tile;
  return out;
}

}  // namespace engine
