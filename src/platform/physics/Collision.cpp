#include "platform/physics/Collision.h"

#include "platform/GameObject.h"
#include "platform/physics/Collider.h"

namespace engine {

GameObject& Collision::gameObject() const {
  return collider->gameObject();
}

}  // namespace engine
