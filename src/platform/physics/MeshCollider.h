#pragma once
#include <memory>
#include <vector>

#include "platform/physics/Collider.h"

namespace engine {

namespace detail {
struct MeshBvh;
}

// A static triangle mesh (level geometry). Rays and sweeps hit both faces of a triangle. On a
// moving rigid body it follows the body but is not simulated.
class MeshCollider final : public Collider {
 public:
  MeshCollider() : Collider(ColliderShape::Mesh) {}
  MeshCollider(const MeshCollider&) = default;

  // Three vertex indices per triangle. Bad input (an index out of range, a count that is not a
  // multiple of three, a non-finite vertex) is logged and leaves the collider empty; returns
  // false then. An empty collider takes no part in physics.
  bool setMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
  const std::vector<Vec3>& vertices() const;
  const std::vector<int>& triangles() const;
  int triangleCount() const { return data_ ? static_cast<int>(data_->triangles.size() / 3) : 0; }

 private:
  friend class PhysicsWorld;
  struct Data {
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    // Built on first use by the physics world; copies of the collider share it.
    mutable std::shared_ptr<detail::MeshBvh> bvh;
  };
  std::shared_ptr<const Data> data_;
};

}  // namespace engine
