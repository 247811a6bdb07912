#pragma once
// Ties the orbit camera to the robot's gun. Sits on the camera object after its OrbitCamera.
// - When the robot is shown (level start) the view starts behind it, facing its heading.
// - While the game is stopped the view holds still: the mouse moving to a panel's buttons
//   must not turn the player round behind the panel.
// - After the camera has moved, the aim origin is turned to what lies at the centre of the
//   view, so the robot shoots what the player sees under the crosshair.
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

namespace engine {
class OrbitCamera;
}

namespace content {

class RobotView : public engine::Behaviour {
 public:
  engine::Ref<engine::OrbitCamera> orbit;
  engine::Ref<engine::Transform> body;      // whose heading the view starts from
  engine::Ref<engine::Transform> aim;       // the gun's ray origin
  engine::Ref<engine::Transform> otherAim;  // the dinosaur's, which shares this view
  engine::LayerMask aimMask = engine::Physics::kDefaultRaycastLayers;
  float aimRange = 60;  // from the aim origin

  void onEnable() override;
  void lateUpdate() override;

 private:
  void aimAtView(engine::Transform* a, engine::Transform* b);
  float heldYaw_ = 0, heldPitch_ = 0;
};

}  // namespace content
