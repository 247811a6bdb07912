#pragma once
// The one door through which game code asks for adverts. Until the advert service is wired in,
// every request only writes an info line, and a rewarded request pays out at once.
#include <functional>
#include <string_view>

#include "platform/core/Behaviour.h"

// Run once, after a rewarded advert closed with the reward earned.
using RewardCallback = std::function<void()>;

class AdManager : public engine::Behaviour {
 public:
  // The live façade; null when there is none.
  static AdManager* Instance;

  void awake() override;
  void onDestroy() override;
  bool callMethod(std::string_view name) override;

  void Applovin_Show_Banner_Ad();
  void Applovin_Hide_Banner_Ad();
  void Applovin_Show_Intertial_Ad();
  void Applovin_Show_Rewarded_Ad(RewardCallback action);
  void Applovin_Show_MREC_Ad();
  void Applovin_Hide_MREC_Ad();
  void Applovin_Show_AppOpen_Ad();
};
