#pragma once
// The lock overlays on the power-up buttons. Each lock's remaining fill (1 locked, 0 open) is
// kept in the progress store and shown as its image's fill amount; completed levels open them.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"

class Pellam_PowerUp_Locking_System : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Image>> PowerBtnsLockImage;

  void start() override;

  // Opens every lock by `value` (a completed level passes 0.5) and stores the new fills.
  void SetUnlockingValue(float value);
};
