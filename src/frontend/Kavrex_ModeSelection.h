#pragma once
// A mode grid of its own, drawn from the stored count of modes unlocked by progress alone (the
// advert unlock flags are not consulted): the open modes pulse, and the offers of modes 1 to 3
// show and pulse.
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Kavrex_ModeSelection : public engine::Behaviour {
 public:
  static constexpr float kOfferPulseScale = 1.2f;
  static constexpr float kOfferPulseSeconds = 0.15f;

  std::vector<engine::Ref<engine::GameObject>> Modes;
  std::vector<engine::Ref<engine::GameObject>> ModesLock;
  int mainMenuManager_LevelLockChildNumber = 0;
  int TotalModesUnlock = 0;

  void start() override;
  bool callMethod(std::string_view name) override;

  void InitalizemMode();
  void UpdateLevels();
};
