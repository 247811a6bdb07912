#pragma once
// The triangle meshes of the primitive shapes, built once when the renderer starts. Triangles
// wind counter-clockwise seen from outside in a right-handed sense (cross(b - a, c - a) points
// out); in this left-handed world that is clockwise on screen, which the renderer culls by.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/MeshRenderer.h"

namespace engine {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  // three per triangle
};

// Round shapes come in levels of detail, 0 the finest, for shapes near and far; a box and a
// plane are the same at every level.
constexpr int kPrimitiveDetailLevels = 4;
MeshData buildPrimitive(PrimitiveType type, int detail = 0);

}  // namespace engine
