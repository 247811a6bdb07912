#pragma once
// A triangle mesh built in code (a view cone's fan and the like), drawn by a MeshRenderer that
// points at it instead of a primitive. Rebuilding it keeps its arrays' capacity, so a mesh that is
// remade every frame allocates nothing once it has held its largest shape.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

class Mesh {
 public:
  std::string name;

  // Empties vertices, triangles and normals.
  void clear();
  void setVertices(std::span<const Vec3> vertices);
  // Three vertex indices a triangle. A count that is not a multiple of three or an index past the
  // vertices is refused with an error line, leaving no triangles; returns whether it was taken.
  bool setTriangles(std::span<const int> triangles);
  // One normal a vertex: the sum of the faces round it (cross(b - a, c - a)), made unit length;
  // up for a vertex on no face.
  void recalculateNormals();

  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& triangles() const { return triangles_; }
  const std::vector<Vec3>& normals() const { return normals_; }
  // Of a sphere round the local origin holding every vertex.
  float boundingRadius() const { return radius_; }

 private:
  std::vector<Vec3> vertices_;
  std::vector<uint32_t> triangles_;
  std::vector<Vec3> normals_;
  float radius_ = 0;
};

}  // namespace engine
