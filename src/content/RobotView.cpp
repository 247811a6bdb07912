#include "content/RobotView.h"

#include <algorithm>

#include "kits/OrbitCamera.h"
#include "platform/core/Engine.h"

namespace content {

using engine::Vec3;

void RobotView::onEnable() {
  engine::OrbitCamera* o = orbit.get();
  if (!o) return;
  if (const engine::Transform* b = body.get()) o->yaw = b->eulerAngles().y;
  heldYaw_ = o->yaw;
  heldPitch_ = o->pitch;
}

void RobotView::lateUpdate() {
  engine::OrbitCamera* o = orbit.get();
  if (!o) return;
  if (engine().timeScale() <= 0) {
    o->yaw = heldYaw_;
    o->pitch = heldPitch_;
    o->snap();
  } else {
    heldYaw_ = o->yaw;
    heldPitch_ = o->pitch;
  }
  aimAtView(aim.get(), otherAim.get());
}

// Both guns aim along the same line from the camera, so one ray serves them: the nearest thing
// on it, taken by each gun it lies within reach of.
void RobotView::aimAtView(engine::Transform* a, engine::Transform* b) {
  engine::OrbitCamera* o = orbit.get();
  if (!o || (!a && !b)) return;
  const engine::Transform& cam = o->transform();
  const Vec3 from = cam.position();
  const Vec3 dir = cam.forward();
  // Far enough to reach anything the gun can: the view starts behind the origin.
  auto reachOf = [&](const engine::Transform* t) {
    return t ? engine::distance(from, t->position()) + aimRange : 0.f;
  };
  const float reachA = reachOf(a), reachB = reachOf(b);
  engine::RaycastHit hit;
  const bool hitSomething =
      engine::Physics::raycast(from, dir, hit, std::max(reachA, reachB), aimMask);
  auto aimOne = [&](engine::Transform* t, float reach) {
    if (!t) return;
    const Vec3 origin = t->position();
    Vec3 point = from + dir * reach;
    // What is between the camera and the gun cannot be shot; look past it.
    if (hitSomething && hit.distance <= reach && engine::dot(hit.point - origin, dir) > 0.05f)
      point = hit.point;
    const Vec3 to = point - origin;
    if (to.sqrLength() > 1e-6f && to.isFinite()) t->setRotation(engine::Quat::lookRotation(to));
  };
  aimOne(a, reachA);
  aimOne(b, reachB);
}

}  // namespace content
