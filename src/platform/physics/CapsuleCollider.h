#pragma once
#include "platform/physics/Collider.h"

namespace engine {

// A capsule along a local axis (`direction`: 0 = X, 1 = Y, 2 = Z). `height` is the full length,
// caps included; a height below twice the radius gives a sphere.
class CapsuleCollider final : public Collider {
 public:
  static constexpr int kXAxis = 0, kYAxis = 1, kZAxis = 2;

  CapsuleCollider() : Collider(ColliderShape::Capsule) {}
  CapsuleCollider(const CapsuleCollider&) = default;

  Vec3 center() const { return center_; }
  void setCenter(Vec3 c);
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  int direction() const { return direction_; }
  // Values other than 0, 1 and 2 are refused with a warning.
  void setDirection(int axis);

 private:
  Vec3 center_{};
  float radius_ = 0.5f;
  float height_ = 2.f;
  int direction_ = kYAxis;
};

}  // namespace engine
