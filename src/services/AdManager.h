#pragma once
// The one door through which game code asks for adverts. Every request goes on to the mediation
// manager inside a catch-all, so a failure below is logged and never stops the caller. The
// façade also runs the reward of a rewarded advert, shows the no-video popup, and latches
// `isConfigured` once the whole advert and analytics stack is up.
#include <functional>
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/sdk/MediationSdk.h"

// Run once, after a rewarded advert closed with the reward earned.
using RewardCallback = std::function<void()>;

class OstrelAdManager;
class OstrelAnalytics;

class AdManager : public engine::Behaviour {
 public:
  // The live façade; null when there is none.
  static AdManager* Instance;

  engine::Ref<::OstrelAdManager> OstrelAdManager;
  engine::Ref<::OstrelAnalytics> OstrelAnalytics;
  bool isConfigured = false;
  bool analyticsLoaded = false;
  bool admobLoaded = false;
  bool applovinLoaded = false;
  engine::ScreenAnchor ApplovinBannerPositions = engine::ScreenAnchor::BottomCenter;
  engine::ScreenAnchor ApplovinMRECPositions = engine::ScreenAnchor::Centered;

  void awake() override;
  void update() override;
  void onDestroy() override;
  bool callMethod(std::string_view name) override;

  void Applovin_Show_Banner_Ad();
  void Applovin_Hide_Banner_Ad();
  void Applovin_Show_Intertial_Ad();
  void Applovin_Show_Rewarded_Ad(RewardCallback action);
  void Applovin_Show_MREC_Ad();
  void Applovin_Hide_MREC_Ad();
  void Applovin_Show_AppOpen_Ad();

  // Outcomes of rewarded adverts, called by the mediation manager.
  void Reward_For_Applovin_Rewarded_AD(const RewardCallback& action);
  void Reward_For_Applovin_Rewarded_AD_Skipped();
  void Reward_For_Applovin_Rewarded_AD_Failed();
  void Reward_For_Applovin_Rewarded_Intertial_AD();
  void Reward_For_Applovin_Rewarded_Intertial_AD_Skipped();
  void Reward_For_Applovin_Rewarded_Intertial_AD_Failed();
  void No_Video_Ad_Popup();

 private:
  ::OstrelAdManager& manager() const;
};
