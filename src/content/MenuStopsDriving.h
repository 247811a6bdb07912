#pragma once
// On a panel that stops the game (pause, objective, level end): while it is shown, the vehicle
// scene controller's object is off. That controller eases the time scale back to 1 every frame it
// runs, which would start a stopped game again.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
}

namespace content {

class MenuStopsDriving : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> driving;
  // Every panel that stops the game; driving comes back only when none of them is shown.
  std::vector<engine::Ref<engine::GameObject>> panels;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace content
