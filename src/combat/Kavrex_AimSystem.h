#pragma once
// Applies the aim assist to its own object after every frame's updates: the horizontal turn
// only (the pitch is worked out but not used).
#include "combat/Kavrex_RotationChanges.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

class Kavrex_Aimbot;

class Kavrex_AimSystem : public engine::Behaviour {
 public:
  engine::Ref<Kavrex_Aimbot> aimbot;

  void lateUpdate() override { Hack(); }
  void Hack();

  // The turn of the last Hack, and how many have run: a view whose own heading is kept elsewhere
  // (an orbit camera's) takes each turn over once.
  Kavrex_RotationChanges lastTurn() const { return last_; }
  long long applied() const { return applied_; }

 private:
  Kavrex_RotationChanges last_;
  long long applied_ = 0;
};
