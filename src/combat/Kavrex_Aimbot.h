#pragma once
// Aim assist: finds a soldier's body part near the centre of the view (a sphere swept along the
// view) and works out how far to turn toward it this frame. Far targets turn the view more
// slowly, and the turn never passes the target.
#include "combat/Kavrex_RotationChanges.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class Transform;
}

class Kavrex_Aimbot : public engine::Behaviour {
 public:
  static constexpr const char* Tag = "HitBox";
  static constexpr float kSweepLength = 1000;

  engine::Ref<engine::Transform> playerCamera;
  float aimAssistRadius = 0.5f;
  float timeToAim = 0.3f;

  Kavrex_RotationChanges TrackTarget() const;
  engine::Transform* SelectTarget() const;
  // Signed degrees about `planeNormal` from the view's forward axis to `target`, both flattened
  // onto the plane.
  float CalculateTotalRotationAngles(engine::Vec3 planeNormal, engine::Vec3 target) const;
  float CalculateDeltaRotationDegrees(float totalRotation, float time, float deltaTime,
                                      engine::Vec3 target) const;
};
