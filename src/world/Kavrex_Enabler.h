#pragma once
// Shows the one object of `objects` that belongs to the robot chosen in the shop (stored
// "RoboId"), at scene start and again on every activation, since the choice can change meanwhile.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Kavrex_Enabler : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::GameObject>> objects;  // one per robot model

  void onEnable() override { showChosen(); }
  void start() override { showChosen(); }

 private:
  void showChosen();
};
