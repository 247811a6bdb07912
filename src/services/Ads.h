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
