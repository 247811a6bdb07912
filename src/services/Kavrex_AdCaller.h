#pragma once
// The scene's way to a rewarded advert: one caller a scene, reached through `instance`, that
// hands the request to the advert façade.
#include <string_view>

#include "platform/core/Behaviour.h"
#include "services/AdManager.h"

class Kavrex_AdCaller : public engine::Behaviour {
 public:
  // The caller of the running scene; null when it has none.
  static Kavrex_AdCaller* instance;

  void awake() override;
  void onDestroy() override;

  // `action` runs once the advert has paid out; without the façade nothing is asked for.
  void Show_rewarded(RewardCallback action);
};
