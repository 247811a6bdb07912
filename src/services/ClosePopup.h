#pragma once
// The close action of the no-video popup.
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

class ClosePopup : public engine::Behaviour {
 public:
  static constexpr float kDelay = 0.25f;
  engine::Ref<engine::GameObject> Popup;

  bool callMethod(std::string_view name) override;
  // Removes `Popup` a quarter second after the press. The quarter second is real time: the
  // popup also opens over paused panels, where game time stands still.
  void Close_Popup();
  void update() override;

 private:
  float closingIn_ = -1;
};
