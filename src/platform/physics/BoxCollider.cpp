/*
 * The setters refuse bad values with a warning, return early on unchanged ones so no update is
 * queued, and otherwise store the value and call shapeChanged() to mark a registered collider for
 * update.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/Log.h"

namespace engine {

void BoxCollider::setCenter(Vec3 c) {
  if (!c.isFinite()) {
    log::warning("BoxCollider center must be finite; kept the old one.");
    return;
  }
  if (c == center_) return;
  center_ = c;
  shapeChanged();
}

void BoxCollider::setSize(Vec3 s) {
  if (!s.isFinite() || s.x < 0 || s.y < 0 || s.z < 0) {
    log::warning("BoxCollider size must be finite and not negative; kept the old one.");
    return;
  }
  if (s == size_) return;
  size_ = s;
  shapeChanged();
}

}  // namespace engine
