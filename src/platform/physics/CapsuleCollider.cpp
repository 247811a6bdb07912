/*
 * Each setter checks its value, keeps the old one with a warning if it is bad, and calls
 * shapeChanged() only on a real change. The dimensions are checked one at a time, so they can be
 * set in any order.
 */
#include "platform/physics/CapsuleCollider.h"

#include <cmath>

#include "platform/core/Log.h"

namespace engine {

void CapsuleCollider::setCenter(Vec3 c) {
  if (!c.isFinite()) {
    log::warning("CapsuleCollider center must be finite; kept the old one.");
    return;
  }
  if (c == center_) return;
  center_ = c;
  shapeChanged();
}

void CapsuleCollider::setRadius(float r) {
  // The isfinite test is needed besides the sign test, since NaN < 0 is false.
  if (!std::isfinite(r) || r < 0) {
    log::warning("CapsuleCollider radius must be finite and not negative; kept the old one.");
    return;
  }
  if (r == radius_) return;
  radius_ = r;
  shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
  if (!std::isfinite(h) || h < 0) {
    log::warning("CapsuleCollider height must be finite and not negative; kept the old one.");
    return;
  }
  if (h == height_) return;
  height_ = h;
  shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
  if (axis < 0 || axis > 2) {
    log::warning("CapsuleCollider direction must be 0 (X), 1 (Y) or 2 (Z); got " +
                 std::to_string(axis) + ".");
    return;
  }
  if (axis == direction_) return;
  direction_ = axis;
  shapeChanged();
}

}  // namespace engine
