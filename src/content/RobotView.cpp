#include "content/RobotView.h"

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
  aimAtView(aim.get());
  aimAtView(otherAim.get());
}

void RobotView::aimAtView(engine::Transform* a) {
  engine::OrbitCamera* o = orbit.get();
  if (!a || !o) return;
  const engine::Transform& cam = o->transform();
  const Vec3 from = cam.position();
  const Vec3 dir = cam.forward();
  const Vec3 origin = a->position();
  // Far enough to reach anything the gun can: the view starts behind the origin.
  const float reach = engine::distance(from, origin) + aimRange;
  Vec3 point = from + dir * reach;
  engine::RaycastHit hit;
  // What is between the camera and the gun cannot be shot; look past it.
  if (engine::Physics::raycast(from, dir, hit, reach, aimMask) &&
      engine::dot(hit.point - origin, dir) > 0.05f)
    point = hit.point;
  const Vec3 to = point - origin;
  if (to.sqrLength() > 1e-6f && to.isFinite()) a->setRotation(engine::Quat::lookRotation(to));
}

}  // namespace content
