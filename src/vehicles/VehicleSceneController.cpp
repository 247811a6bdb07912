#include "vehicles/VehicleSceneController.h"

#include "platform/core/GameObject.h"

// Placeholder bodies: the full controller is being written.
void VehicleSceneController::start() {}
void VehicleSceneController::update() {}
bool VehicleSceneController::callMethod(std::string_view) { return false; }
void VehicleSceneController::Onstart() {}
void VehicleSceneController::CheckEqualKeyCodes() {}
void VehicleSceneController::NextVehicle() {}
void VehicleSceneController::PreviousVehicle() {}
void VehicleSceneController::EnableVehicle(int) {}
void VehicleSceneController::Mobile_CameraInput() {}
void VehicleSceneController::Mobile_EnterAndExitVehicle() {}
void VehicleSceneController::EnableOrDisableButtons(bool) {}
engine::Co VehicleSceneController::WaitToInteract() { co_return; }

engine::VehicleController* VehicleSceneController::controllerAt(int index) const {
  if (index < 0 || index >= static_cast<int>(vehicles.size())) return nullptr;
  engine::GameObject* v = vehicles[index].get();
  return v ? v->getComponent<engine::VehicleController>() : nullptr;
}

engine::VehicleInputs::Scheme VehicleSceneController::scheme() const {
  return static_cast<Scheme>(selectControls);
}

engine::VehicleInputs::Keys VehicleSceneController::vehicleKeys() const {
  return {controls.enable_startTheVehicle_Input, controls.startTheVehicle,
          controls.enable_handBrakeInput_Input,  controls.handBrakeInput,
          controls.enable_switchingCameras_Input, controls.switchingCameras};
}
