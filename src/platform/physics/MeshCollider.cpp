#include "platform/physics/MeshCollider.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace engine {

namespace {
// Empty lists for the accessors to return by reference when there is no mesh.
const std::vector<Vec3> kNoVertices;
const std::vector<int> kNoTriangles;
}  // namespace

bool MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
  std::string problem;
  if (triangles.size() % 3 != 0) {
    problem = "the index count " + std::to_string(triangles.size()) + " is not a multiple of 3";
  } else {
    for (const Vec3& v : vertices) {
      if (!v.isFinite()) {
        problem = "a vertex is not finite";
        break;
      }
    }
    // The negative test comes first, because casting a negative index to size_t would make it
    // huge.
    for (size_t i = 0; problem.empty() && i < triangles.size(); ++i) {
      if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size())
        problem = "index " + std::to_string(triangles[i]) + " is out of range for " +
                  std::to_string(vertices.size()) + " vertices";
    }
  }
  if (!problem.empty()) {
    log::error("MeshCollider mesh refused: " + problem + "; the collider is left empty.");
    data_.reset();
    shapeChanged();
    return false;
  }
  // No triangles is valid input: the vertices are dropped and the result is still true.
  if (triangles.empty()) {
    data_.reset();
  } else {
    // A new block is built instead of changing the old one, because copies of this collider may
    // share it. References from vertices() and triangles() may not outlive this call.
    auto d = std::make_shared<Data>();
    d->vertices = std::move(vertices);
    d->triangles = std::move(triangles);
    data_ = std::move(d);
  }
  shapeChanged();
  return true;
}

const std::vector<Vec3>& MeshCollider::vertices() const {
  return data_ ? data_->vertices : kNoVertices;
}

const std::vector<int>& MeshCollider::triangles() const {
  return data_ ? data_->triangles : kNoTriangles;
}

}  // namespace engine
