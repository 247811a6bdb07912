/*
 * Looks up the other object through `collider`, which must not be null.
 */
#include "platform/physics/Collision.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace engine {

GameObject& Collision::gameObject() const {
  return collider->gameObject();
}

}  // namespace engine
