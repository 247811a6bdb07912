#pragma once
#include "platform/physics/Collider.h"

namespace engine {

// An oriented box: `center` and `size` in the object's local space.
class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(ColliderShape::Box) {}
  BoxCollider(const BoxCollider&) = default;

  Vec3 center() const { return center_; }
  void setCenter(Vec3 c);
  Vec3 size() const { return size_; }
  // Negative or non-finite sizes are refused with a warning.
  void setSize(Vec3 s);

 private:
  Vec3 center_{};
  Vec3 size_{1, 1, 1};
};

}  // namespace engine
