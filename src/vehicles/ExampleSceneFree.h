#pragma once
// The help overlay of a vehicle scene: lists the keys of the scene's vehicle controller and shows
// itself while the player is driving. Its picture and texts sit under its own object, at
// "Canvas/Background" and "Canvas/Background/<name>".
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class Image;
class Light;
class Text;
}  // namespace engine

class VehicleSceneController;

class ExampleSceneFree : public engine::Behaviour {
 public:
  engine::Ref<engine::Light> DirectionalLight;
  bool UIVisualizer = true;
  bool controllsIsNull = false;
  bool playerIsNull = false;
  engine::Ref<VehicleSceneController> controls;
  engine::Ref<engine::Image> backGround;
  engine::Ref<engine::Text> controlsText, enterAndExitText, startVehicleText, reloadText,
      handBrakeText, switchCamerasText, pauseText;
  engine::Ref<engine::GameObject> player;

  void awake() override;
  void start() override;
  void update() override;

  // Shows or hides the background and all seven texts; nothing when it already stands so.
  void showOverlay(bool on);
};
