#pragma once
// At scene start shows one of its object's direct children, picked at random, and hides the rest.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"

class Kavrex_RandomEnabler : public engine::Behaviour {
 public:
  void start() override { showOneChild(gameObject()); }

  // Hides every direct child of `parent` and shows one, uniformly at random from the engine's
  // seeded source, so a seeded run picks the same.
  static void showOneChild(engine::GameObject& parent);
};
