#pragma once
// Destroys its object a while after it first becomes active: effects that are made outright
// (impact marks on grass) take themselves away instead of piling up.
#include "platform/core/Behaviour.h"

class RemoveAfter : public engine::Behaviour {
 public:
  float seconds = 3;

  void start() override;
};
