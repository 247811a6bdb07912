#pragma once
// What a physics query reports, and the layer masks it takes: records that game code keeps in
// its own fields (the player's last hit, the aim masks) without needing the queries themselves.
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

class Collider;
class GameObject;
class Transform;
class Rigidbody;

// One bit per layer (0..31).
using LayerMask = uint32_t;

struct RaycastHit {
  Vec3 point{};        // where the ray or sphere touched the collider
  Vec3 normal{};       // surface normal there
  float distance = 0;  // along the direction, from the origin (sphere casts: of the centre)
  Ref<Collider> collider;
  int triangleIndex = -1;  // mesh colliders only

  GameObject* gameObject() const;
  Transform* transform() const;
  Rigidbody* rigidbody() const;
};

}  // namespace engine
