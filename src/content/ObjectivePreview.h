#pragma once
// Writes the chosen level's objective on the objective panel when the panel opens. The level
// manager writes it only once its level is shown, which is after the panel has closed, so
// without this the panel would open empty.
#include "platform/core/Behaviour.h"

namespace content {

class ObjectivePreview : public engine::Behaviour {
 public:
  void onEnable() override;
};

}  // namespace content
