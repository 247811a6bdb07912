#include "kits/VehicleController.h"

#include "kits/VehicleInputs.h"
#include "platform/core/GameObject.h"

namespace engine {

void VehicleController::setInputs(Component& owner, VehicleInputs& inputs) {
  inputsOwner_ = &owner;
  inputs_ = &inputs;
}

const VehicleInputs* VehicleController::inputs() const { return inputsOwner_ ? inputs_ : nullptr; }

void VehicleController::showOnlyCamera(int index) {
  for (int i = 0; i < static_cast<int>(cameras.size()); ++i)
    if (GameObject* cam = cameras[i].camera.get()) cam->setActive(i == index);
}

void VehicleController::Enter() {
  playerInside = true;
  setEnabled(true);
  showOnlyCamera(currentCamera);
}

void VehicleController::ExitThePlayerVehicle() {
  playerInside = false;
  showOnlyCamera(-1);
  handBrake = true;
}

void VehicleController::Exit() {
  ExitThePlayerVehicle();
  gameObject().setActive(false);
  setEnabled(false);
  onExited.invoke(*this);
}

void VehicleController::MobileCameraSwitch() {
  const VehicleInputs* in = inputs();
  if (!playerInside || (in && !in->vehicleKeys().switchingCamerasOn) || cameras.empty()) return;
  currentCamera = (currentCamera + 1) % static_cast<int>(cameras.size());
  showOnlyCamera(currentCamera);
}

}  // namespace engine
