#pragma once
// Owns the scene's drivable vehicles: turns the player's input into the five values the current
// vehicle's controller reads, lets the player on foot get into and out of a vehicle that stands
// near, switches vehicles, pauses by easing the time scale and reloads the scene on a key.
// While active it eases the time scale back to 1 every frame unless its own `pause` is set, so a
// scene that pauses through the time scale deactivates this controller for as long as it pauses.
#include <string>
#include <vector>

#include "kits/VehicleController.h"
#include "kits/VehicleInputs.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "vehicles/ControlsFree.h"

namespace engine {
class Button;
class CameraJoystick;
class GameObject;
class TouchHoldButton;
}  // namespace engine

class VehicleSceneController : public engine::Behaviour, public engine::VehicleInputs {
 public:
  enum class ControlTypeFree { windows = 0, mobileButton = 1 };

  std::string _verticalInput = "Vertical";
  std::string _horizontalInput = "Horizontal";
  std::string _mouseXInput = "Mouse X";
  std::string _mouseYInput = "Mouse Y";
  std::string _mouseScrollWheelInput = "Mouse ScrollWheel";
  ControlsFree controls;
  std::vector<engine::Ref<engine::GameObject>> vehicles;
  int startingVehicle = 0;
  engine::Ref<engine::GameObject> player;
  bool startInPlayer = false;
  ControlTypeFree selectControls = ControlTypeFree::windows;
  float minDistance = 3;
  engine::Ref<engine::CameraJoystick> joystickCamera;
  engine::Ref<engine::Button> cameraMobileButton;
  engine::Ref<engine::Button> enterAndExitButton;
  engine::Ref<engine::TouchHoldButton> buttonLeft, buttonRight, buttonUp, buttonDown;
  engine::Ref<engine::Button> nextVehicle, previousVehicle;

  float verticalInput = 0, horizontalInput = 0, mouseXInput = 0, mouseYInput = 0,
        mouseScrollWheelInput = 0;
  int currentVehicle = 0;
  int proximityObjectIndex = 0, proximityDoorIndex = 0;
  bool blockedInteraction = false;
  bool pause = false;
  bool error = false;
  bool enterAndExitBool = false;
  std::string sceneName;
  engine::Ref<engine::VehicleController> vehicleCode;
  engine::Ref<engine::VehicleController> controllerTemp;
  float currentDistanceTemp = 0, proximityDistanceTemp = 0;
  float buttonHorizontal = 0, buttonVertical = 0;
  bool playerIsNull = false;

  void start() override;  // runs Onstart
  void onEnable() override;
  void update() override;
  bool callMethod(std::string_view name) override;

  void Onstart();
  void CheckEqualKeyCodes();
  void NextVehicle();
  void PreviousVehicle();
  void EnableVehicle(int index);
  void Mobile_CameraInput();
  void Mobile_EnterAndExitVehicle();
  void EnableOrDisableButtons(bool insideInCar);
  engine::Co WaitToInteract();

  // The vehicle controller of entry `index`, or null.
  engine::VehicleController* controllerAt(int index) const;

  // The player's distance to the nearest door of entry `index`; infinite when that vehicle has
  // no controller, no doors or is not in the scene (a vehicle left behind is hidden).
  float nearestDoorDistance(int index) const;

  // VehicleInputs.
  Scheme scheme() const override;
  Keys vehicleKeys() const override;
  float vertical() const override { return verticalInput; }
  float horizontal() const override { return horizontalInput; }
  float mouseX() const override { return mouseXInput; }
  float mouseY() const override { return mouseYInput; }
  float scroll() const override { return mouseScrollWheelInput; }

 private:
  void disableVehicles();
  void readInputs();
  void reloadPauseAndTimeScale();
  void enterAndExit();
  void findNearestDoor();
  void exitVehicle(int index);
  void enterVehicle(int index);
  void afterInteraction();
  void startWaitToInteract();
  void showEnterAndExit(bool on);
};
