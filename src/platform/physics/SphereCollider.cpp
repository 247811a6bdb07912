/*
 * Setters for a sphere's centre and radius that refuse bad values and call shapeChanged only on a
 * real change.
 */
#include "platform/physics/SphereCollider.h"

#include <cmath>

#include "platform/core/Log.h"

namespace engine {

void SphereCollider::setCenter(Vec3 c) {
  if (!c.isFinite()) {
    log::warning("SphereCollider center must be finite; kept the old one.");
    return;
  }
  if (c == center_) return;
  center_ = c;
  shapeChanged();
}

void SphereCollider::setRadius(float r) {
  // Zero passes; NaN needs isfinite, as r < 0 is false for it.
  if (!std::isfinite(r) || r < 0) {
    log::warning("SphereCollider radius must be finite and not negative; kept the old one.");
    return;
  }
  if (r == radius_) return;
  radius_ = r;
  shapeChanged();
}

}  // namespace engine
