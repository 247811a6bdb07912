#pragma once
// Sits on a chasing enemy's health bar. Every bar faces one fixed way whatever its enemy's
// heading; the bar's images (on this object and below) are placed on screen over it, and kept off
// screen while it is behind the camera.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

class Trelmo_HeathBar : public engine::Behaviour {
 public:
  static constexpr engine::Vec3 kFacing{50, 180, 0};

  void lateUpdate() override;
};
