#pragma once
// One frame's turn from the aim assist: Euler degrees to add (only the vertical axis is used) and
// the pitch it would add.
#include "platform/core/Math.h"

class Kavrex_RotationChanges {
 public:
  Kavrex_RotationChanges() = default;
  Kavrex_RotationChanges(engine::Vec3 turnAddition, float pitchAdditionInDegrees)
      : turnAddition_(turnAddition), pitchAdditionInDegrees_(pitchAdditionInDegrees) {}

  static Kavrex_RotationChanges Empty() { return {}; }

  engine::Vec3 TurnAddition() const { return turnAddition_; }
  float PitchAdditionInDegrees() const { return pitchAdditionInDegrees_; }

 private:
  engine::Vec3 turnAddition_{};
  float pitchAdditionInDegrees_ = 0;
};
