#pragma once
// Hides its own object `timer` seconds (game time) after each activation. Hidden sooner, the
// wait ends with it; shown again, it waits afresh.
#include "platform/core/Behaviour.h"
#include "platform/core/Coroutine.h"

class Kavrex_ObjectDisabler : public engine::Behaviour {
 public:
  float timer = 0;

  void onEnable() override;

 private:
  engine::Co hideLater();
};
