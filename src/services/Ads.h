#pragma once
// Button forwarders to the advert façade; without a façade they do nothing.
#include <string_view>

#include "platform/core/Behaviour.h"

class Ads : public engine::Behaviour {
 public:
  bool callMethod(std::string_view name) override;
  void ShowBannerAd();
  void HieBannerAd();
  void ShowMRECAd();
  void HideMRECAd();
};

class ToolKit_Ads_Calling : public engine::Behaviour {
 public:
  bool callMethod(std::string_view name) override;
  void Applovin_Show_Banner_Ad();
  void Applovin_Show_MREC_Ad();
  void Applovin_Hide_MREC_Ad();
  void Applovin_Show_AppOpen_Ad();
};

// Markers with no fields and no behaviour.
class Form : public engine::Behaviour {};
class RewardHandler : public engine::Behaviour {};
