#pragma once
#include "platform/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;

// A contact that has just started, as seen by one of the two objects. Valid during the call only.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other collider's body, if it has one
  Collider* thisCollider = nullptr;  // ours
  Vec3 point{};                      // a contact point, world space
  Vec3 normal{};                     // contact normal, pointing from the other collider to ours
  Vec3 relativeVelocity{};           // the other's velocity minus ours, just before the contact

  GameObject& gameObject() const;  // the other collider's object
};

}  // namespace engine
