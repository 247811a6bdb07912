#pragma once
// Owns the two advert SDKs: initialises them once a run when the game starts with a network,
// sets up every format, keeps one full-screen advert of each kind loaded (retrying with an
// exponential back-off), shows adverts for the façade and hands rewarded outcomes back to it.
// Its consent side drives the consent screen's service requests.
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/Object.h"
#include "platform/sdk/AdNetworkSdk.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/ui/Dropdown.h"
#include "services/AdManager.h"

class Ids;
class ToolKit_Consent_Form;

namespace engine {
class SdkRuntime;
}

class OstrelAdManager : public engine::Behaviour {
 public:
  // Longest wait between retries of a failed load: 2^6 s.
  static constexpr int kMaxRetryExponent = 6;
  // A build setting: the test devices handed to the second SDK.
  static constexpr const char* kTestDeviceId = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

  engine::Color BannerColor{0, 0, 0, 1};
  engine::Ref<::Ids> Ids;
  engine::Ref<::AdManager> AdManager;
  bool Skip = true;
  bool Skip_Intertial = true;
  int Intertial_retryAttempt = 0;
  RewardCallback Actionreward;
  engine::Ref<ToolKit_Consent_Form> consentForm;
  static bool _isInitialized;
  std::shared_ptr<engine::ConsentForm> _consentForm;
  engine::Ref<engine::Dropdown> SelectChildUser;
  engine::Ref<engine::Dropdown> SelectDebugGeography;
  int Rewarded_retryAttempt = 0;
  int Rewarded_Interstitial_retryAttempt = 0;

  // The delay before the retry that follows `attempt` failures in a row.
  static float retryDelay(int attempt);

  void awake() override;
  void start() override;
  void onDestroy() override;
  bool callMethod(std::string_view name) override;

  void ShowBannerAd();
  void HideBannerAd();
  void ShowMRECAd();
  void HideMRECAd();
  void ShowIntertitialAd();
  void ShowRewardedAd(RewardCallback Action);
  void ShowAppOpenAd();
  void ShowRewardedInterstitialAd();

  void LoadInterstitial();
  void LoadRewardedAd();
  void LoadRewardedInterstitialAd();

  void InitializeAdmob();
  void InitializeInterstitialAds();
  void InitializeBannerAds();
  void InitializeRewardedAds();
  void InitializeMRecAds();
  void InitializeAppOpenAds();
  void InitializeRewardedInterstitialAds();

  void OnInterstitialLoadedEvent(const engine::AdEvent& e);
  void OnInterstitialLoadFailedEvent(const engine::AdEvent& e);
  void OnInterstitialDisplayedEvent(const engine::AdEvent&) {}
  void OnInterstitialAdFailedToDisplayEvent(const engine::AdEvent& e);
  void OnInterstitialClickedEvent(const engine::AdEvent&) {}
  void OnInterstitialHiddenEvent(const engine::AdEvent& e);
  void OnRewardedAdLoadedEvent(const engine::AdEvent& e);
  void OnRewardedAdLoadFailedEvent(const engine::AdEvent& e);
  void OnRewardedAdDisplayedEvent(const engine::AdEvent& e);
  void OnRewardedAdFailedToDisplayEvent(const engine::AdEvent& e);
  void OnRewardedAdClickedEvent(const engine::AdEvent&) {}
  void OnRewardedAdHiddenEvent(const engine::AdEvent& e);
  void OnRewardedAdReceivedRewardEvent(const engine::AdEvent& e);
  void OnRewardedAdRevenuePaidEvent(const engine::AdEvent&) {}
  void OnBannerAdLoadedEvent(const engine::AdEvent& e);
  void OnBannerAdLoadFailedEvent(const engine::AdEvent&) {}
  void OnBannerAdClickedEvent(const engine::AdEvent&) {}
  void OnBannerAdRevenuePaidEvent(const engine::AdEvent&) {}
  void OnBannerAdExpandedEvent(const engine::AdEvent&) {}
  void OnBannerAdCollapsedEvent(const engine::AdEvent&) {}
  void OnMRecAdLoadedEvent(const engine::AdEvent&) {}
  void OnMRecAdLoadFailedEvent(const engine::AdEvent&) {}
  void OnMRecAdClickedEvent(const engine::AdEvent&) {}
  void OnMRecAdRevenuePaidEvent(const engine::AdEvent&) {}
  void OnMRecAdExpandedEvent(const engine::AdEvent&) {}
  void OnMRecAdCollapsedEvent(const engine::AdEvent&) {}
  void OnAppOpenDismissedEvent(const engine::AdEvent& e);
  void OnRewardedInterstitialAdLoadedEvent(const engine::AdEvent& e);
  void OnRewardedInterstitialAdLoadFailedEvent(const engine::AdEvent& e);
  void OnRewardedInterstitialAdDisplayedEvent(const engine::AdEvent&) {}
  void OnRewardedInterstitialAdFailedToDisplayEvent(const engine::AdEvent& e);
  void OnRewardedInterstitialAdClickedEvent(const engine::AdEvent&) {}
  void OnRewardedInterstitialAdHiddenEvent(const engine::AdEvent& e);
  void OnRewardedInterstitialAdReceivedRewardEvent(const engine::AdEvent& e);
  void OnRewardedInterstitialAdRevenuePaidEvent(const engine::AdEvent&) {}
  void OnAdRevenuePaidEvent(const engine::AdEvent& e);

  // Consent side, driven by the consent screen.
  void UpdateConsentInformation();
  void LoadConsentForm();
  void ShowConsentForm();
  void HandleConsentResult();
  void ResetConsentInformation();

 private:
  engine::SdkRuntime& sdk() const;
  ::Ids& ids() const;
  ::AdManager* facade() const { return AdManager.get(); }
  void attach(engine::AdFormat format, void (OstrelAdManager::*router)(const engine::AdEvent&));
  void routeInterstitial(const engine::AdEvent& e);
  void routeBanner(const engine::AdEvent& e);
  void routeRewarded(const engine::AdEvent& e);
  void routeMRec(const engine::AdEvent& e);
  void routeAppOpen(const engine::AdEvent& e);
  void routeRewardedInterstitial(const engine::AdEvent& e);
  void rewardedClose();
  void rewardedInterstitialClose();
  void retry(const char* load, int& counter);
  void moveOn();

  std::vector<int> listeners_;
  bool rewardPaid_ = true;  // the reward of the advert shown last has been paid
};
