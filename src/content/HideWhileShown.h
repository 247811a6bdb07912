#pragma once
// Hides other objects while its own object is shown, and shows them again when it goes: the
// tutorial has no level, so the level's figures on the HUD would only read "0/0" and "1".
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace content {

class HideWhileShown : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::GameObject>> objects;

  void onEnable() override { show(false); }
  void onDisable() override { show(true); }

 private:
  void show(bool on) {
    for (const auto& o : objects)
      if (engine::GameObject* g = o.get()) g->setActive(on);
  }
};

}  // namespace content
