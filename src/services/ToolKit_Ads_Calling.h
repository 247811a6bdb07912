#pragma once
// Button forwarders to the advert façade; without a façade they do nothing.
#include <string_view>

#include "platform/core/Behaviour.h"

class ToolKit_Ads_Calling : public engine::Behaviour {
 public:
  bool callMethod(std::string_view name) override;
  void Applovin_Show_Banner_Ad();
  void Applovin_Show_MREC_Ad();
  void Applovin_Hide_MREC_Ad();
  void Applovin_Show_AppOpen_Ad();
};
