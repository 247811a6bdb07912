/*
 * Sweeps a sphere along the camera's view and turns what it hits into a small yaw and pitch for
 * this frame. TrackTarget takes the target from SelectTarget, measures the full angle about each
 * axis, then limits both by distance and frame time. Nothing is stored between calls.
 */
#include "combat/Kavrex_Aimbot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

using engine::Vec3;

namespace {
constexpr float kRadToDeg = 57.29578f;

// Dividing by n's squared length means n need not be a unit vector; a near-zero n leaves v as it
// is.
Vec3 projectOnPlane(Vec3 v, Vec3 n) {
  const float nn = dot(n, n);
  if (nn < std::numeric_limits<float>::min()) return v;
  return v - n * (dot(v, n) / nn);
}
}  // namespace

engine::Transform* Kavrex_Aimbot::SelectTarget() const {
  const engine::Transform* cam = playerCamera.get();
  if (!cam) return nullptr;
  engine::RaycastHit hit;
  if (!engine::Physics::sphereCast(cam->position(), aimAssistRadius, cam->forward(), hit,
                                   kSweepLength))
    return nullptr;
  engine::Collider* c = hit.collider.get();
  // Only this one hit is considered, so an untagged collider means no target.
  if (!c || c->gameObject().tag != Tag) return nullptr;
  return &c->transform();
}

float Kavrex_Aimbot::CalculateTotalRotationAngles(Vec3 planeNormal, Vec3 target) const {
  const engine::Transform* cam = playerCamera.get();
  if (!cam) return 0;
  const Vec3 f = projectOnPlane(cam->forward(), planeNormal);
  const Vec3 to = target - cam->position();
  const float len = to.length();
  const Vec3 t = len <= 1e-5f ? Vec3::zero() : to / len;
  const Vec3 d = projectOnPlane(t, planeNormal);
  const float denom = std::sqrt(f.sqrLength() * d.sqrLength());
  // Looking or aiming straight along the normal leaves no direction on the plane, hence no turn.
  if (denom < 1e-15f) return 0;
  // Rounding can push the cosine slightly past 1, where acos would give NaN.
  const float angle = std::acos(std::clamp(dot(f, d) / denom, -1.f, 1.f)) * kRadToDeg;
  // About up, a forward of +Z and a target toward +X give +90.
  return dot(planeNormal, cross(f, d)) >= 0 ? angle : -angle;
}

float Kavrex_Aimbot::CalculateDeltaRotationDegrees(float totalRotation, float time, float deltaTime,
                                                   Vec3 target) const {
  const engine::Transform* cam = playerCamera.get();
  const float distance = cam ? (target - cam->position()).length() : 0;
  // With the default radius and time, a target 1 unit away turns at 45 / 0.15 = 300 degrees per
  // second, 5 per frame at 60 fps; at 10 units it is about 0.63.
  const float step = std::atan2(1.f, distance) * kRadToDeg / (aimAssistRadius * time) * deltaTime;
  const float turn = std::min(step, std::fabs(totalRotation));
  return totalRotation >= 0 ? turn : -turn;
}

Kavrex_RotationChanges Kavrex_Aimbot::TrackTarget() const {
  const engine::Transform* t = SelectTarget();
  const engine::Transform* cam = playerCamera.get();
  if (!t || !cam) return Kavrex_RotationChanges::Empty();
  const Vec3 p = t->position();
  // Yaw is about the world's up, pitch about the camera's own right axis.
  const float yawTotal = CalculateTotalRotationAngles(Vec3::up(), p);
  const float pitchTotal = CalculateTotalRotationAngles(cam->right(), p);
  const float dt = engine::time::deltaTime();
  const float pitch = CalculateDeltaRotationDegrees(pitchTotal, timeToAim, dt, p);
  const float yaw = CalculateDeltaRotationDegrees(yawTotal, timeToAim, dt, p);
  return {Vec3::up() * yaw, pitch};
}
