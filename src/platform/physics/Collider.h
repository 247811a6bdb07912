#pragma once
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

enum class ColliderShape : uint8_t { Box, Sphere, Capsule, Mesh };

// A collision shape. It takes part in physics while it is enabled and its object is active, and
// follows its transform (lossy scale included). Under a Rigidbody, on its own object or a parent,
// it belongs to that body; otherwise it is static. Triggers report overlaps instead of colliding.
class Collider : public Behaviour {
 public:
  ~Collider() override;

  ColliderShape shapeType() const { return shape_; }
  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool trigger);
  // The body this collider belongs to while it takes part in physics; null for static ones.
  Rigidbody* attachedRigidbody() const;

  // Registration with the physics world follows the behaviour's enable state.
  void onEnable() final;
  void onDisable() final;

 protected:
  explicit Collider(ColliderShape shape) : shape_(shape) {}
  // A copy (instantiate) starts unregistered.
  Collider(const Collider& o) : Behaviour(o), shape_(o.shape_), isTrigger_(o.isTrigger_) {}
  // Subclasses call this after one of their dimensions changed.
  void shapeChanged();

 private:
  friend class PhysicsWorld;
  ColliderShape shape_;
  bool isTrigger_ = false;
  PhysicsWorld* world_ = nullptr;
  int32_t proxy_ = -1;
};

}  // namespace engine
