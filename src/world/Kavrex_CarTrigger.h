#pragma once
// The volume in front of a traffic vehicle: the vehicle (its parent) waits while the player or
// another vehicle is inside. Occupants are not counted: the first to leave lets it drive on.
#include "platform/core/Behaviour.h"
#include "platform/physics/Collider.h"

class Kavrex_CarTrigger : public engine::Behaviour {
 public:
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
};
