#pragma once
// Keeps its object where another stands, turned as it is: the dinosaur's body goes where the
// robot's capsule walks, so the dinosaur collides, falls and climbs as the robot does.
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace content {

class FollowPose : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> source;

  // Per frame, after the physics step has moved the source.
  void update() override;
};

}  // namespace content
