/*
 * Holds the vertices, triangles and normals of a mesh and keeps each triangle index inside the
 * vertex array. Vertices go in first, because setTriangles checks against them and setVertices
 * drops the normals. recalculateNormals comes last, as it reads both arrays.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace engine {

void Mesh::clear() {
  vertices_.clear();
  triangles_.clear();
  normals_.clear();
  radius_ = 0;
}

void Mesh::setVertices(std::span<const Vec3> vertices) {
  vertices_.assign(vertices.begin(), vertices.end());
  float r2 = 0;
  // Squared lengths are compared so that a single square root is enough.
  for (const Vec3& v : vertices_) r2 = std::max(r2, v.sqrLength());
  radius_ = std::sqrt(r2);
  // Triangles that no longer fit the vertices would read past them.
  if (!triangles_.empty() &&
      *std::max_element(triangles_.begin(), triangles_.end()) >= vertices_.size())
    triangles_.clear();
  normals_.clear();
}

bool Mesh::setTriangles(std::span<const int> triangles) {
  triangles_.clear();
  if (triangles.size() % 3 != 0) {
    log::error("Mesh '" + name + "': " + std::to_string(triangles.size()) +
               " triangle indices is not a multiple of three; no triangles set.");
    return false;
  }
  for (int i : triangles) {
    if (i < 0 || static_cast<size_t>(i) >= vertices_.size()) {
      log::error("Mesh '" + name + "': triangle index " + std::to_string(i) + " is outside its " +
                 std::to_string(vertices_.size()) + " vertices; no triangles set.");
      return false;
    }
  }
  triangles_.assign(triangles.begin(), triangles.end());
  return true;
}

void Mesh::recalculateNormals() {
  normals_.assign(vertices_.size(), Vec3::zero());
  for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    const uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
    // The cross product is twice the triangle's area long, so large faces pull a shared vertex's
    // normal more than small ones.
    const Vec3 n = cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    normals_[a] += n;
    normals_[b] += n;
    normals_[c] += n;
  }
  for (Vec3& n : normals_) {
    const float len = n.length();
    // Faces that cancel out leave a sum near zero, which cannot be divided by, so such a vertex
    // also gets up.
    n = len > 1e-12f ? n / len : Vec3::up();
  }
}

}  // namespace engine
