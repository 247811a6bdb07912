#pragma once
// A third-person camera that orbits `target`: yaw and pitch from the look axes (mouse, or the
// look pad, which feeds the same axes) and the camera joystick; it sits at `cameraOffset` from a
// pivot above the target, in the orbit's frame, so the offset's z is the camera depth (negative:
// behind). When something stands between the pivot and that spot it comes in in front of it at
// once and eases back out when the way is clear again; depth changes are eased too. It never
// ends up inside a collider. Runs after the per-frame updates, so it sees where the target went.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

namespace engine {

class CameraJoystick;

class OrbitCamera : public Behaviour {
 public:
  Ref<Transform> target;
  Vec3 pivotOffset{0, 1.5f, 0};  // world space, from the target to the point it orbits
  Vec3 cameraOffset{0, 0, -6};   // orbit space; z is the camera depth
  float yaw = 0;                 // degrees, heading of the view
  float pitch = 10;              // degrees, positive looks down
  float minPitch = -30;
  float maxPitch = 60;

  std::string lookAxisX = "Mouse X";
  std::string lookAxisY = "Mouse Y";  // up positive: looks up
  float degreesPerUnit = 1.5f;        // per unit of look axis
  bool invertY = false;
  Ref<CameraJoystick> joystick;
  float joystickDegreesPerSecond = 150;

  float collisionRadius = 0.3f;
  float skin = 0.05f;
  LayerMask collisionMask = Physics::kDefaultRaycastLayers;
  // Rates (per second) at which the camera eases to a new depth and back out after being
  // pulled in; 0 or less jumps at once.
  float depthSmoothing = 4;
  float returnSmoothing = 5;

  // Puts the camera where it belongs now, without easing (after a cut or a teleport).
  void snap();
  // How far from the pivot the camera is, and the depth it is easing towards it with.
  float distance() const { return distance_; }
  Vec3 currentOffset() const { return offset_; }
  Vec3 pivot() const;

  void onEnable() override { placed_ = false; }
  void lateUpdate() override;

 private:
  void place(float dt, bool ease);
  bool blocks(const Collider* c) const;
  // Farthest distance along `dir` from `from` that the camera sphere can go, up to `len`.
  float clearDistance(Vec3 from, Vec3 dir, float len) const;
  bool overlapsSomething(Vec3 at) const;

  Vec3 offset_{};
  float distance_ = 0;
  bool placed_ = false;
};

}  // namespace engine
