#pragma once
#include "platform/physics/Collider.h"

namespace engine {

// A sphere; the radius scales with the largest axis of the lossy scale.
class SphereCollider final : public Collider {
 public:
  SphereCollider() : Collider(ColliderShape::Sphere) {}
  SphereCollider(const SphereCollider&) = default;

  Vec3 center() const { return center_; }
  void setCenter(Vec3 c);
  float radius() const { return radius_; }
  // Negative or non-finite radii are refused with a warning.
  void setRadius(float r);

 private:
  Vec3 center_{};
  float radius_ = 0.5f;
};

}  // namespace engine
