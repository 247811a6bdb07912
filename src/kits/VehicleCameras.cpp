/*
 * Places three kinds of vehicle camera once per late update, and does nothing when the vehicle
 * reference is gone. The follow rig eases from its own last pose, while the other two add look
 * input to stored angles and rebuild the pose from them. Those two get zero look input unless the
 * player is inside, yet keep tracking the vehicle.
 */
#include "kits/VehicleCameras.h"

#include <algorithm>
#include <cmath>

#include "kits/VehicleController.h"
#include "kits/VehicleInputs.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace engine {

namespace {
struct Look {
  float x = 0, y = 0, scroll = 0;
  bool touch = false;
};
// Non-finite readings become 0 because the rigs accumulate these values: one NaN would pass
// through std::clamp and stay in yaw or pitch.
Look lookOf(const VehicleController& v) {
  Look l;
  const VehicleInputs* in = v.inputs();
  if (!in || !v.playerInside) return l;
  auto f = [](float x) { return std::isfinite(x) ? x : 0.f; };
  l.x = f(in->mouseX());
  l.y = f(in->mouseY());
  l.scroll = f(in->scroll());
  l.touch = in->scheme() == VehicleInputs::Scheme::Touch;
  return l;
}
// Degrees about the vertical, ignoring pitch and roll: forward +z gives 0, +x gives 90.
float headingOf(const Transform& t) {
  const Vec3 f = t.forward();
  return std::atan2(f.x, f.z) * 180.f / 3.14159265f;
}
}  // namespace

void VehicleFollowCamera::lateUpdate() {
  VehicleController* v = vehicle.get();
  if (!v) return;
  const float dt = time::deltaTime();
  const Transform& target = v->transform();
  const Quat heading = Quat::euler(0, headingOf(target), 0);
  const Vec3 want = target.position() + heading * offset;
  Transform& t = transform();
  // At speed 5 and a 0.02 s frame this covers a tenth of the gap; the clamp stops a long frame
  // overshooting.
  t.setPosition(
      lerp(t.position(), want, std::clamp(v->followCamera.displacementSpeed * dt, 0.f, 1.f)));
  // Measured from the position just set; a near-zero vector has no direction to face.
  const Vec3 look = target.position() + Vec3{0, lookHeight, 0} - t.position();
  if (look.length() > 1e-3f)
    t.setRotation(Quat::slerp(t.rotation(), Quat::lookRotation(look),
                              std::clamp(v->followCamera.spinSpeed * dt, 0.f, 1.f)));
}

void VehicleOrbitalCamera::lateUpdate() {
  VehicleController* v = vehicle.get();
  if (!v) return;
  const VehicleController::OrbitalCamera& s = v->orbitalCamera;
  const Look l = lookOf(*v);
  const float sign = l.touch && s.invertJoystickRotation ? -1.f : 1.f;
  yaw += sign * l.x * s.sensitivity * 10;
  // With the defaults, one unit of input turns yaw by 8 degrees but pitch by 4.
  pitch = std::clamp(pitch - sign * l.y * s.sensitivity * 10 * s.verticalSpeed, -10.f, 80.f);
  distance = std::clamp(distance - l.scroll * s.scrollSpeed * 10, s.minDistance, s.maxDistance);
  const Transform& target = v->transform();
  const Vec3 centre = target.position() + Vec3{0, lookHeight, 0};
  const Quat rot = Quat::euler(pitch, headingOf(target) + yaw, 0);
  transform().setPosition(centre - rot * Vec3::forward() * distance);
  transform().setRotation(rot);
}

void VehicleFirstPersonCamera::lateUpdate() {
  VehicleController* v = vehicle.get();
  if (!v) return;
  const VehicleController::FirstPersonCamera& s = v->firstPersonCamera;
  const Look l = lookOf(*v);
  const float dt = time::deltaTime();
  yaw = std::clamp(yaw + l.x * s.sensitivity * dt * 10, -s.horizontalAngle, s.horizontalAngle);
  pitch = std::clamp(pitch - l.y * s.sensitivity * dt * 10, -s.verticalAngle, s.verticalAngle);
  const Transform& target = v->transform();
  transform().setPosition(target.transformPoint(seat));
  // Uses the full body rotation, so the view tilts with the vehicle.
  transform().setRotation(target.rotation() * Quat::euler(pitch, yaw, 0));
}

}  // namespace engine
