#pragma once
// What a vehicle controller reads from whoever owns the scene's vehicles: the input scheme, the
// keys it handles itself and this frame's five input values. The vehicle scene controller
// implements it, so the kit need not know the game.
#include "platform/core/Input.h"

namespace engine {

class VehicleInputs {
 public:
  enum class Scheme { Keyboard = 0, Touch = 1 };

  // The keys the vehicle controller handles itself; a key works only while its flag is set.
  struct Keys {
    bool startTheVehicleOn = true;
    int startTheVehicle = key::F;
    bool handBrakeOn = true;
    int handBrake = key::Space;
    bool switchingCamerasOn = true;
    int switchingCameras = key::C;
  };

  virtual Scheme scheme() const = 0;
  virtual Keys vehicleKeys() const = 0;
  // This frame's values: throttle (forward positive), steering (right positive), look and scroll.
  virtual float vertical() const = 0;
  virtual float horizontal() const = 0;
  virtual float mouseX() const = 0;
  virtual float mouseY() const = 0;
  virtual float scroll() const = 0;

 protected:
  ~VehicleInputs() = default;
};

}  // namespace engine
