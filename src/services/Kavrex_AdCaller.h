#pragma once
// The scene's way to a rewarded advert: one caller a scene, reached through `instance`, that
// hands the request to the advert façade.
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "services/AdManager.h"

class Kavrex_AdCaller : public engine::Behaviour {
 public:
  // The caller of the running scene; null when it has none.
  static Kavrex_AdCaller* instance;
  engine::Ref<engine::GameObject> LoadAd;  // loading overlay

  void awake() override;
  void onDestroy() override;
  bool callMethod(std::string_view name) override;

  // `action` runs once the advert has closed with the reward earned; without the façade nothing
  // is asked for.
  void Show_rewarded(RewardCallback action);
  void test();
  // Shows `LoadAd` for a while; no game code starts it.
  engine::Co wait();
};
