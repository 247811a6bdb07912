#pragma once
// Camera rigs for a vehicle's camera list: each sits on a camera object, follows `vehicle` and
// takes its settings from the vehicle's records and its look input (mouse X/Y and scroll) from the
// vehicle's inputs. They move in late update, after the vehicle has moved.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

class VehicleController;

// Behind the vehicle, turning after it at the spin speed and closing in at the displacement speed.
class VehicleFollowCamera : public Behaviour {
 public:
  Ref<VehicleController> vehicle;
  Vec3 offset{0, 2.5f, -7};  // in the vehicle's heading frame
  float lookHeight = 1;
  void lateUpdate() override;
};

// Round the vehicle: the look input turns it, the scroll moves it in and out.
class VehicleOrbitalCamera : public Behaviour {
 public:
  Ref<VehicleController> vehicle;
  float distance = 8;
  float yaw = 0;     // degrees about the vehicle, 0 behind it
  float pitch = 15;  // degrees above the horizon
  float lookHeight = 1;
  void lateUpdate() override;
};

// In the driver's seat: looks about within the horizontal and vertical angles.
class VehicleFirstPersonCamera : public Behaviour {
 public:
  Ref<VehicleController> vehicle;
  Vec3 seat{0, 1.1f, 0.2f};  // in the vehicle's frame
  float yaw = 0, pitch = 0;  // degrees from straight ahead
  void lateUpdate() override;
};

}  // namespace engine
