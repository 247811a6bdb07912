#pragma once
// On the tutorial's fade: while the screen is dark the camera swings back behind the start
// point's heading, so each step begins looking down the yard at its targets, wherever the last
// one left the view.
#include "kits/OrbitCamera.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace content {

class FaceStart : public engine::Behaviour {
 public:
  engine::Ref<engine::OrbitCamera> view;
  engine::Ref<engine::Transform> start;
  float pitch = 5;  // level enough for the crosshair to sit on a target down the yard

  void onEnable() override;
};

}  // namespace content
