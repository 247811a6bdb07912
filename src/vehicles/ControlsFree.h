#pragma once
// The key settings of the vehicle scene: which keys reload, start the vehicle, get in and out,
// hand-brake, switch cameras and pause. Each works only while its flag is set.
#include "platform/core/Input.h"

struct ControlsFree {
  bool enable_reloadScene_Input = true;
  int reloadScene = engine::key::R;
  bool enable_startTheVehicle_Input = true;
  int startTheVehicle = engine::key::F;
  bool enable_enterEndExit_Input = true;
  int enterEndExit = engine::key::T;
  bool enable_handBrakeInput_Input = true;
  int handBrakeInput = engine::key::Space;
  bool enable_switchingCameras_Input = true;
  int switchingCameras = engine::key::C;
  bool enable_pause_Input = true;
  int pause = engine::key::P;
};
