#pragma once
// Drags the dinosaur model with the virtual joystick along the main camera's axes, a fixed
// distance per frame at full stick, and tells its animator whether it walks forward.
#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

class Kavrex_Move : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> dino_Anim;
  float _dragObjectSpeed = 0;
  float x = 0;  // "Vertical"
  float y = 0;  // "Horizontal"
  bool moving = false;

  void update() override;
};
