#pragma once
// The surface patterns a mesh can wear (MeshRenderer::surface), made on the CPU when the
// renderer starts, and how a face of a shape is mapped onto them. No GL here, so both can be
// checked without a window.
//
// A pattern texel's RGB multiplies the mesh colour. Its alpha is how much of the texel is its
// own colour instead (glass in a facade); a bright texel of its own colour glows (a lit window).
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/MeshRenderer.h"

namespace engine {

inline constexpr int kSurfacePatternSize = 256;  // texels each way, each pattern
inline constexpr int kSurfacePatterns = 4;       // every Surface but Plain
// A facade pattern holds this many window bays each way; one bay is about kFacadeBay metres
// wide and kFacadeFloor tall.
inline constexpr int kFacadeCells = 8;
inline constexpr float kFacadeBay = 3.f, kFacadeFloor = 3.5f;

// RGBA rows, kSurfacePatternSize square; the same every time. Plain gives nothing.
std::vector<uint8_t> buildSurfacePattern(Surface surface);

// Where a corner of a shape lands on its surface's pattern. `layer` is 0 for the plain colour,
// else the pattern's index + 1. `p` and `n` are the corner and normal of the unscaled shape,
// `scale` the lengths the object's scale gives its three axes. A face is mapped along its two
// axes from its corner, in metres; a facade is fitted to a whole number of bays and floors so
// its windows are never cut at the building's edges, and its roof and floor stay plain.
struct SurfaceUv {
  float u = 0, v = 0;
  uint8_t layer = 0;
};
SurfaceUv surfaceUv(Surface surface, Vec3 p, Vec3 n, Vec3 scale);

}  // namespace engine
