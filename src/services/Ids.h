#pragma once
// Advert unit identifiers and SDK credentials. The scene sets the real values; these are only
// placeholders. None of them is ever written to a log line whole.
#include <string>

#include "platform/core/Behaviour.h"

class Ids : public engine::Behaviour {
 public:
  std::string Applovin_Intertial_adUnitId = "YOUR_INTERTIAL_UNIT_ID";
  std::string Applovin_Banner_adUnitId = "YOUR_BANNER_AD_UNIT_ID";
  std::string Applovin_Mrec_adUnitId = "YOUR_MREC_AD_UNIT_ID";
  std::string AppOpen_adUnitId = "YOUR_AppOpen_AD_UNIT_ID";
  std::string Applovin_Rewarded_adUnitId = "YOUR_REWARDED_UNIT_ID";
  std::string Applovin_Rewarded_Intertial_adUnitId = "YOUR_REWARDED_INTERTIAL_UNIT_ID";
  std::string Applovin_Max_SDKKey;
  std::string Applovin_Max_UserId;
};
