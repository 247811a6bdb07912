#pragma once
// A hook for animation events and scene bindings: removes the enemy for good.
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Trelmo_Enemy : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> me;

  void Die();
  bool callMethod(std::string_view name) override;
};
