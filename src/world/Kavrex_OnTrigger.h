#pragma once
// A vehicle-entry area. The player walking in selects this area's vehicle (`carid` on the player
// component, which the enter-vehicle sequence reads) and raises OEnter; walking out raises OnExit
// and keeps the selection. At scene start one of its children is shown at random.
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/physics/Collider.h"

class Kavrex_OnTrigger : public engine::Behaviour {
 public:
  engine::Event<> OEnter;
  engine::Event<> OnExit;
  int carid = 0;

  void start() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
};
