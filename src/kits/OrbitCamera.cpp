/*
 * Turns look input into yaw and pitch, then places the camera on its orbit without letting it sink
 * into a collider. lateUpdate gathers the input and hands over to place, which snap also calls
 * directly, without easing. place casts outward from the pivot through clearDistance, then tests
 * the chosen spot with overlapsSomething, because casts can miss what they start in. offset_ and
 * distance_ carry the eased state between frames, and placed_ makes the first frame after enabling
 * jump into position.
 */
#include "kits/OrbitCamera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/physics/Collider.h"
#include "platform/ui/CameraJoystick.h"

namespace engine {

namespace {
constexpr int kMaxSkips = 4;

// Exponential easing does not depend on frame rate: two half steps cover as much as one whole
// step. Rate 4 over 0.1 s closes about 33% of the gap.
float ease(float rate, float dt) {
  return rate > 0 ? 1 - std::exp(-rate * dt) : 1.f;
}
}  // namespace

Vec3 OrbitCamera::pivot() const {
  return target ? target->position() + pivotOffset : transform().position();
}

bool OrbitCamera::blocks(const Collider* c) const {
  if (!c || c->isTrigger()) return false;
  // The target's own body (the target is often a child of it) and what it carries.
  if (const Transform* t = target.get())
    if (c->transform().isChildOf(*t) || t->isChildOf(c->transform())) return false;
  return true;
}

float OrbitCamera::clearDistance(Vec3 from, Vec3 dir, float len) const {
  float allowed = len;
  // The sphere cast misses what the sphere already touches at the pivot; the ray does not, so
  // a wall right beside the target still stops the camera.
  for (int pass = 0; pass < 2; ++pass) {
    const float r = pass == 0 ? collisionRadius : 0.f;
    Vec3 o = from;
    float travelled = 0;
    RaycastHit hit;
    for (int i = 0; i <= kMaxSkips && travelled < allowed; ++i) {
      const float reach = allowed + skin + r - travelled;
      const bool any = r > 0 ? Physics::sphereCast(o, r, dir, hit, reach, collisionMask)
                             : Physics::raycast(o, dir, hit, reach, collisionMask);
      if (!any) break;
      if (blocks(hit.collider.get())) {
        // The sphere's hit distance already allows for its radius, the ray's does not. With the
        // defaults, a hit at 4 allows 3.95 for the sphere and 3.65 for the ray.
        const float stop = travelled + hit.distance - skin - (pass == 0 ? 0.f : collisionRadius);
        allowed = std::min(allowed, std::max(0.f, stop));
        break;
      }
      // Restarts just past an ignored surface, or the next cast could report it again.
      const float step = hit.distance + 1e-3f;
      travelled += step;
      o += dir * step;
    }
  }
  return allowed;
}

bool OrbitCamera::overlapsSomething(Vec3 at) const {
  thread_local std::vector<Collider*> found;
  Physics::overlapSphere(at, collisionRadius, found, collisionMask);
  for (Collider* c : found)
    if (blocks(c)) return true;
  return false;
}

void OrbitCamera::snap() {
  place(0, false);
}

void OrbitCamera::lateUpdate() {
  const float dt = time::deltaTime();
  const Input& in = engine().input();
  float dx = lookAxisX.empty() ? 0.f : in.getAxis(lookAxisX) * degreesPerUnit;
  float dy = lookAxisY.empty() ? 0.f : in.getAxis(lookAxisY) * degreesPerUnit;
  if (const CameraJoystick* j = joystick.get(); j && j->isActiveAndEnabled()) {
    dx += j->horizontal() * joystickDegreesPerSecond * dt;
    dy += j->vertical() * joystickDegreesPerSecond * dt;
  }
  if (std::isfinite(dx)) yaw = repeatDeg(yaw + dx);
  if (std::isfinite(dy)) pitch += invertY ? dy : -dy;
  // NaN would pass straight through clamp, so it is replaced first.
  pitch = std::clamp(std::isfinite(pitch) ? pitch : 0.f, minPitch, maxPitch);
  place(dt, placed_);
}

void OrbitCamera::place(float dt, bool easeIn) {
  if (!target) return;
  const Vec3 p = pivot();
  if (!p.isFinite()) return;
  // Repeated here because snap arrives without going through lateUpdate.
  pitch = std::clamp(pitch, minPitch, maxPitch);
  const Quat rot = Quat::euler(pitch, yaw, 0);
  offset_ = easeIn ? lerp(offset_, cameraOffset, ease(depthSmoothing, dt)) : cameraOffset;
  if (!offset_.isFinite()) offset_ = cameraOffset;

  const Vec3 away = rot * offset_;
  const float len = away.length();
  const Vec3 dir = len > 1e-6f ? away / len : Vec3{};
  const float allowed = len > 1e-6f ? clearDistance(p, dir, len) : 0.f;
  // In at once (never through a wall), out gently.
  if (!easeIn || allowed <= distance_)
    distance_ = allowed;
  else
    distance_ += (allowed - distance_) * ease(returnSmoothing, dt);

  Vec3 at = p + dir * distance_;
  if (distance_ > 0 && overlapsSomething(at)) {
    // Something the casts could not see (it already touched the pivot): find the farthest
    // clear spot towards the pivot.
    float lo = 0, hi = distance_;
    // Ten halvings narrow the gap to 1/1024 of the distance, about 6 mm from 6 m; with no clear
    // probe, lo stays at the pivot.
    for (int i = 0; i < 10; ++i) {
      const float mid = (lo + hi) * 0.5f;
      (overlapsSomething(p + dir * mid) ? hi : lo) = mid;
    }
    // Stored so that later easing out starts from here.
    distance_ = lo;
    at = p + dir * distance_;
  }
  transform().setPosition(at);
  transform().setRotation(rot);
  placed_ = true;
}

}  // namespace engine
