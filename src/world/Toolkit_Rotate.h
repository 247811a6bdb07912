#pragma once
// Spins its object about its own axes at (X, Y, Z) degrees per second of game time. The scenes
// know the same spin under three names (Toolkit_Rotate, Kavrex_Spinner, Kavrex_sPINNERUIROTATOR).
#include "platform/core/Behaviour.h"

class LocalSpin : public engine::Behaviour {
 public:
  float X = 0;
  float Y = 0;
  float Z = 0;

  void update() override;
};

class Toolkit_Rotate : public LocalSpin {};
