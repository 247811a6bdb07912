/*
 * Drives two advert SDKs: start() initializes both, and the mediation SDK's ready callback then
 * sets up each advert format. A set-up step attaches a router for its format, and the router
 * passes each event to a handler by kind. Handlers keep the cycle going: a failed load is retried
 * after a growing delay, and a closed full-screen advert is replaced by a new load. For rewarded
 * adverts the reward event only sets a flag, and the close event settles the outcome through the
 * façade. Callbacks hold a Ref to this component and do nothing once it is gone, and onDestroy()
 * unhooks the listeners.
 */
#include "services/OstrelAdManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/SdkRuntime.h"
#include "services/Ids.h"
#include "services/ToolKit_Consent_Form.h"

using engine::AdEvent;
using engine::AdFormat;
using Kind = engine::AdEvent::Kind;

// Static, so it outlives a single component: once the second SDK has started, a later manager does
// not initialize it again.
bool OstrelAdManager::_isInitialized = false;

// Doubles with each attempt, as ldexp(1, n) is 2 to the power n: attempt 1 gives 2, attempt 3
// gives 8. The clamp turns a negative attempt into 1 and stops the growth at kMaxRetryExponent.
float OstrelAdManager::retryDelay(int attempt) {
  return std::ldexp(1.f, std::clamp(attempt, 0, kMaxRetryExponent));
}

engine::SdkRuntime& OstrelAdManager::sdk() const {
  return engine::Engine::current().service<engine::SdkRuntime>();
}

::Ids& OstrelAdManager::ids() const {
  ::Ids* i = Ids.get();
  // Callers don't test for a missing record. The exception ends in a log line wherever the call
  // came through a set-up step, an event listener or the façade.
  if (!i) throw std::runtime_error("no Ids record");
  return *i;
}

bool OstrelAdManager::callMethod(std::string_view name) {
  using M = OstrelAdManager;
  // The three load names must match the strings the load-failure handlers pass to retry(), which
  // hands them on as text.
  return dispatch(this, name,
                  {{"LoadInterstitial", &M::LoadInterstitial},
                   {"LoadRewardedAd", &M::LoadRewardedAd},
                   {"LoadRewardedInterstitialAd", &M::LoadRewardedInterstitialAd},
                   {"ShowBannerAd", &M::ShowBannerAd},
                   {"HideBannerAd", &M::HideBannerAd},
                   {"ShowMRECAd", &M::ShowMRECAd},
                   {"HideMRECAd", &M::HideMRECAd},
                   {"ShowIntertitialAd", &M::ShowIntertitialAd},
                   {"ShowAppOpenAd", &M::ShowAppOpenAd},
                   {"ShowRewardedInterstitialAd", &M::ShowRewardedInterstitialAd},
                   {"ResetConsentInformation", &M::ResetConsentInformation}});
}

void OstrelAdManager::awake() {
  engine::AdNetworkSdk& second = sdk().adNetwork();
  second.setRaiseEventsOnMainThread(true);
  second.setAppPauseOnBackground(true);
}

void OstrelAdManager::start() {
  const auto* app = engine().findService<engine::Application>();
  // A missing Application service counts as online. When offline, neither SDK is started here and
  // only the consent part below runs.
  if (!app || app->reachable()) {
    engine::MediationSdk& m = sdk().mediation();
    // The SDK keeps the callback, which may run after this component is destroyed, so it captures
    // a Ref to test instead of a bare this.
    engine::Ref<OstrelAdManager> self(this);
    // Installed before initialize(), so the ready callback cannot come too early to be heard.
    m.setInitializedHandler([self] {
      OstrelAdManager* me = self.get();
      if (!me) return;
      // Each set-up on its own: one that fails is logged and the others still run.
      auto step = [&](const char* what, void (OstrelAdManager::*f)()) {
        // Each step reads unit ids that may be missing; without this catch, the first exception
        // would skip the remaining formats.
        try {
          (me->*f)();
        } catch (const std::exception& e) {
          engine::log::error(std::string(what) + " failed: " + e.what());
        }
      };
      step("InitializeInterstitialAds", &OstrelAdManager::InitializeInterstitialAds);
      step("InitializeBannerAds", &OstrelAdManager::InitializeBannerAds);
      step("InitializeRewardedAds", &OstrelAdManager::InitializeRewardedAds);
      step("InitializeMRecAds", &OstrelAdManager::InitializeMRecAds);
      step("InitializeAppOpenAds", &OstrelAdManager::InitializeAppOpenAds);
      step("InitializeRewardedInterstitialAds",
           &OstrelAdManager::InitializeRewardedInterstitialAds);
    });
    if (::Ids* i = Ids.get()) {
      // The key and the user id have to be in place before initialize() runs below.
      m.setSdkKey(i->Applovin_Max_SDKKey);
      m.setUserId(i->Applovin_Max_UserId);
    } else {
      // Start-up still goes on. Each set-up step that asks for a unit id then throws and is logged
      // by name.
      engine::log::error("OstrelAdManager: no Ids record; the mediation SDK has no key.");
    }
    m.initialize();
    InitializeAdmob();
  }
  BannerColor.a = 0;
  if (ToolKit_Consent_Form* form = consentForm.get()) {
    // The form's dropdowns are adopted first, so the two lines below show the player's stored
    // choices on them.
    SelectChildUser = form->SelectChildUserDropdown;
    SelectDebugGeography = form->SelectDebugGeographyDropdown;
    if (engine::Dropdown* d = SelectChildUser.get()) d->setValue(form->ageConsent);
    if (engine::Dropdown* d = SelectDebugGeography.get()) d->setValue(form->geographyConsent);
  }
}

void OstrelAdManager::onDestroy() {
  // Looked up with findService() and tested, because the SDK runtime may already be gone when this
  // component is torn down.
  if (auto* rt = engine().findService<engine::SdkRuntime>()) {
    for (int id : listeners_) rt->mediation().removeListener(id);
    // Listeners are removed by id, but the ready handler is a single slot and is emptied by
    // setting null.
    rt->mediation().setInitializedHandler(nullptr);
  }
  listeners_.clear();
}

// --- requests ---

void OstrelAdManager::ShowBannerAd() {
  // Acts on the view that InitializeBannerAds() created under the same unit id.
  sdk().mediation().showView(ids().Applovin_Banner_adUnitId);
}

void OstrelAdManager::HideBannerAd() {
  sdk().mediation().hideView(ids().Applovin_Banner_adUnitId);
}

void OstrelAdManager::ShowMRECAd() {
  sdk().mediation().showView(ids().Applovin_Mrec_adUnitId);
}

void OstrelAdManager::HideMRECAd() {
  sdk().mediation().hideView(ids().Applovin_Mrec_adUnitId);
}

void OstrelAdManager::ShowIntertitialAd() {
  engine::MediationSdk& m = sdk().mediation();
  // A request with no advert ready is dropped. Loading is not started here because set-up, the
  // close event and the retry already take care of it.
  if (m.isReady(ids().Applovin_Intertial_adUnitId)) m.show(ids().Applovin_Intertial_adUnitId);
}

void OstrelAdManager::ShowRewardedAd(RewardCallback Action) {
  engine::MediationSdk& m = sdk().mediation();
  // When nothing is ready, the new action is discarded and the one stored for the previous advert
  // stays as it was.
  if (!m.isReady(ids().Applovin_Rewarded_adUnitId)) return;
  m.show(ids().Applovin_Rewarded_adUnitId);
  Actionreward = std::move(Action);
  // Allows one payment for the advert just shown; rewardedClose() uses it up.
  rewardPaid_ = false;
}

void OstrelAdManager::ShowAppOpenAd() {
  engine::MediationSdk& m = sdk().mediation();
  // An advert that is not ready is loaded for a later call. It does not pop up by itself on
  // arrival, because routeAppOpen() ignores Loaded events.
  if (m.isReady(ids().AppOpen_adUnitId))
    m.show(ids().AppOpen_adUnitId);
  else
    m.load(AdFormat::AppOpen, ids().AppOpen_adUnitId);
}

void OstrelAdManager::ShowRewardedInterstitialAd() {
  engine::MediationSdk& m = sdk().mediation();
  if (m.isReady(ids().Applovin_Rewarded_Intertial_adUnitId))
    m.show(ids().Applovin_Rewarded_Intertial_adUnitId);
}

// --- loads ---

void OstrelAdManager::LoadInterstitial() {
  sdk().mediation().load(AdFormat::Interstitial, ids().Applovin_Intertial_adUnitId);
}

void OstrelAdManager::LoadRewardedAd() {
  sdk().mediation().load(AdFormat::Rewarded, ids().Applovin_Rewarded_adUnitId);
}

void OstrelAdManager::LoadRewardedInterstitialAd() {
  // Uses the same format as the plain rewarded unit, so events of both units reach both rewarded
  // routers, which tell them apart by unit id.
  sdk().mediation().load(AdFormat::Rewarded, ids().Applovin_Rewarded_Intertial_adUnitId);
}

void OstrelAdManager::retry(const char* load, int& counter) {
  // Counted before the delay is computed, so the first failure waits retryDelay(1) = 2 and the
  // second retryDelay(2) = 4, up to the cap. The counter belongs to the caller's format and
  // returns to 0 when a load succeeds.
  ++counter;
  invoke(load, retryDelay(counter));
}

// --- set-up ---

void OstrelAdManager::attach(AdFormat format, void (OstrelAdManager::*router)(const AdEvent&)) {
  engine::Ref<OstrelAdManager> self(this);
  // The returned id is kept for onDestroy(). The router is a member pointer, called only after the
  // Ref has been resolved.
  listeners_.push_back(sdk().mediation().addListener(format, [self, router](const AdEvent& e) {
    OstrelAdManager* me = self.get();
    if (!me) return;
    // An SDK event never takes the game down: what fails in a handler is logged.
    try {
      (me->*router)(e);
    } catch (const std::exception& ex) {
      engine::log::error(std::string("Advert event handler failed: ") + ex.what());
    }
  }));
}

void OstrelAdManager::InitializeAdmob() {
  // Only a successful initialization sets the flag, so after a failure another call may try again.
  if (_isInitialized) return;
  engine::AdNetworkSdk& second = sdk().adNetwork();
  second.setRaiseEventsOnMainThread(true);
  second.setTestDeviceIds({"SIMULATOR", kTestDeviceId});
  engine::log::info("Initializing the second advert SDK.");
  engine::Ref<OstrelAdManager> self(this);
  second.initialize([self](const engine::AdNetworkSdk::InitializationStatus* status) {
    // A null status is how this callback learns of a failure; the return leaves _isInitialized and
    // the façade's flag untouched.
    if (!status) {
      engine::log::error("The second advert SDK failed to initialize.");
      return;
    }
    for (const auto& [adapter, state] : status->adapters)
      engine::log::info(
          "Adapter " + adapter + " is " +
          (state == engine::AdNetworkSdk::AdapterState::Ready ? "Ready" : "NotReady"));
    engine::log::info("The second advert SDK is initialized.");
    _isInitialized = true;
    // The static flag above is set even if this component is gone; the façade's flag can be
    // reached only through a living one.
    if (OstrelAdManager* me = self.get())
      if (::AdManager* f = me->facade()) f->admobLoaded = true;
  });
}

void OstrelAdManager::InitializeInterstitialAds() {
  // Attached before the first load, so the result of that load finds its listener.
  attach(AdFormat::Interstitial, &OstrelAdManager::routeInterstitial);
  // Says that the mediation SDK is up, not that an advert has arrived: the first load is only
  // requested on the next line.
  if (::AdManager* f = facade()) f->applovinLoaded = true;
  LoadInterstitial();
}

void OstrelAdManager::InitializeBannerAds() {
  engine::MediationSdk& m = sdk().mediation();
  // The façade's setting decides the position; the bottom centre is used when there is no façade.
  const engine::ScreenAnchor at =
      facade() ? facade()->ApplovinBannerPositions : engine::ScreenAnchor::BottomCenter;
  // The view must exist before its background can be set, since both calls address it by unit id.
  m.createView(AdFormat::Banner, ids().Applovin_Banner_adUnitId, at);
  m.setViewBackground(ids().Applovin_Banner_adUnitId, BannerColor);
  attach(AdFormat::Banner, &OstrelAdManager::routeBanner);
}

void OstrelAdManager::InitializeRewardedAds() {
  // The second listener on this format comes from InitializeRewardedInterstitialAds(); each router
  // filters by its own unit.
  attach(AdFormat::Rewarded, &OstrelAdManager::routeRewarded);
  LoadRewardedAd();
}

void OstrelAdManager::InitializeMRecAds() {
  const engine::ScreenAnchor at =
      facade() ? facade()->ApplovinMRECPositions : engine::ScreenAnchor::Centered;
  sdk().mediation().createView(AdFormat::MRec, ids().Applovin_Mrec_adUnitId, at);
  attach(AdFormat::MRec, &OstrelAdManager::routeMRec);
}

void OstrelAdManager::InitializeAppOpenAds() {
  // Loading before attaching loses nothing here, because routeAppOpen() acts on neither Loaded nor
  // LoadFailed.
  sdk().mediation().load(AdFormat::AppOpen, ids().AppOpen_adUnitId);
  attach(AdFormat::AppOpen, &OstrelAdManager::routeAppOpen);
}

void OstrelAdManager::InitializeRewardedInterstitialAds() {
  attach(AdFormat::Rewarded, &OstrelAdManager::routeRewardedInterstitial);
  LoadRewardedInterstitialAd();
}

// --- routing: each format's events to their handlers ---

void OstrelAdManager::routeInterstitial(const AdEvent& e) {
  switch (e.kind) {
    case Kind::Loaded:
      return OnInterstitialLoadedEvent(e);
    case Kind::LoadFailed:
      return OnInterstitialLoadFailedEvent(e);
    case Kind::Displayed:
      return OnInterstitialDisplayedEvent(e);
    case Kind::DisplayFailed:
      return OnInterstitialAdFailedToDisplayEvent(e);
    case Kind::Clicked:
      return OnInterstitialClickedEvent(e);
    case Kind::Hidden:
      return OnInterstitialHiddenEvent(e);
    case Kind::RevenuePaid:
      return OnAdRevenuePaidEvent(e);
    // Kinds without a handler for this format, such as Expanded, end here without effect.
    default:
      return;
  }
}

void OstrelAdManager::routeBanner(const AdEvent& e) {
  switch (e.kind) {
    case Kind::Loaded:
      return OnBannerAdLoadedEvent(e);
    case Kind::LoadFailed:
      return OnBannerAdLoadFailedEvent(e);
    case Kind::Clicked:
      return OnBannerAdClickedEvent(e);
    case Kind::RevenuePaid:
      // Revenue goes to two places: the format's own handler first, then the shared one that
      // reports to analytics.
      OnBannerAdRevenuePaidEvent(e);
      return OnAdRevenuePaidEvent(e);
    case Kind::Expanded:
      return OnBannerAdExpandedEvent(e);
    case Kind::Collapsed:
      return OnBannerAdCollapsedEvent(e);
    default:
      return;
  }
}

void OstrelAdManager::routeMRec(const AdEvent& e) {
  switch (e.kind) {
    case Kind::Loaded:
      return OnMRecAdLoadedEvent(e);
    case Kind::LoadFailed:
      return OnMRecAdLoadFailedEvent(e);
    case Kind::Clicked:
      return OnMRecAdClickedEvent(e);
    case Kind::RevenuePaid:
      OnMRecAdRevenuePaidEvent(e);
      return OnAdRevenuePaidEvent(e);
    case Kind::Expanded:
      return OnMRecAdExpandedEvent(e);
    case Kind::Collapsed:
      return OnMRecAdCollapsedEvent(e);
    default:
      return;
  }
}

void OstrelAdManager::routeAppOpen(const AdEvent& e) {
  // Load failures are not retried for this format; the next ShowAppOpenAd() call that finds
  // nothing ready asks for a load.
  if (e.kind == Kind::Hidden) return OnAppOpenDismissedEvent(e);
  if (e.kind == Kind::RevenuePaid) return OnAdRevenuePaidEvent(e);
}

// The two rewarded units share the rewarded format's events; each set acts on its own unit.
void OstrelAdManager::routeRewarded(const AdEvent& e) {
  // Without this test a reward earned on the rewarded interstitial would also clear Skip, and the
  // plain rewarded unit would count as earned.
  if (e.adUnitId != ids().Applovin_Rewarded_adUnitId) return;
  switch (e.kind) {
    case Kind::Loaded:
      return OnRewardedAdLoadedEvent(e);
    case Kind::LoadFailed:
      return OnRewardedAdLoadFailedEvent(e);
    case Kind::Displayed:
      return OnRewardedAdDisplayedEvent(e);
    case Kind::DisplayFailed:
      return OnRewardedAdFailedToDisplayEvent(e);
    case Kind::Clicked:
      return OnRewardedAdClickedEvent(e);
    case Kind::Hidden:
      return OnRewardedAdHiddenEvent(e);
    case Kind::ReceivedReward:
      return OnRewardedAdReceivedRewardEvent(e);
    case Kind::RevenuePaid:
      OnRewardedAdRevenuePaidEvent(e);
      return OnAdRevenuePaidEvent(e);
    default:
      return;
  }
}

void OstrelAdManager::routeRewardedInterstitial(const AdEvent& e) {
  // The mirror of the test in routeRewarded(): Skip_Intertial must change only for this unit's
  // events.
  if (e.adUnitId != ids().Applovin_Rewarded_Intertial_adUnitId) return;
  switch (e.kind) {
    case Kind::Loaded:
      return OnRewardedInterstitialAdLoadedEvent(e);
    case Kind::LoadFailed:
      return OnRewardedInterstitialAdLoadFailedEvent(e);
    case Kind::Displayed:
      return OnRewardedInterstitialAdDisplayedEvent(e);
    case Kind::DisplayFailed:
      return OnRewardedInterstitialAdFailedToDisplayEvent(e);
    case Kind::Clicked:
      return OnRewardedInterstitialAdClickedEvent(e);
    case Kind::Hidden:
      return OnRewardedInterstitialAdHiddenEvent(e);
    case Kind::ReceivedReward:
      return OnRewardedInterstitialAdReceivedRewardEvent(e);
    case Kind::RevenuePaid:
      OnRewardedInterstitialAdRevenuePaidEvent(e);
      return OnAdRevenuePaidEvent(e);
    default:
      return;
  }
}

// --- handlers ---

void OstrelAdManager::OnInterstitialLoadedEvent(const AdEvent&) {
  // Starts the back-off afresh, so the next failure waits 2 again instead of the delay reached
  // earlier.
  Intertial_retryAttempt = 0;
}

void OstrelAdManager::OnInterstitialLoadFailedEvent(const AdEvent&) {
  retry("LoadInterstitial", Intertial_retryAttempt);
}

void OstrelAdManager::OnInterstitialAdFailedToDisplayEvent(const AdEvent&) {
  // A replacement is requested at once, without the back-off, which applies to failed loads only.
  LoadInterstitial();
}

void OstrelAdManager::OnInterstitialHiddenEvent(const AdEvent&) {
  // The advert that was shown is used up, so the next one is requested for a later
  // ShowIntertitialAd() call.
  LoadInterstitial();
}

void OstrelAdManager::OnRewardedAdLoadedEvent(const AdEvent&) {
  Rewarded_retryAttempt = 0;
}

void OstrelAdManager::OnRewardedAdLoadFailedEvent(const AdEvent&) {
  retry("LoadRewardedAd", Rewarded_retryAttempt);
}

void OstrelAdManager::OnRewardedAdDisplayedEvent(const AdEvent&) {
  // Goes through the façade rather than ShowBannerAd(), so a failure is logged there under the
  // request's own name.
  if (::AdManager* f = facade()) f->Applovin_Show_Banner_Ad();
}

void OstrelAdManager::OnRewardedAdFailedToDisplayEvent(const AdEvent&) {
  LoadRewardedAd();
  // If a reward and a close event still arrive for it, rewardedClose() passes on an empty
  // callback.
  rewardPaid_ = true;  // that advert never ran: nothing of it is ever paid
  if (::AdManager* f = facade()) f->Reward_For_Applovin_Rewarded_AD_Failed();
}

void OstrelAdManager::OnRewardedAdHiddenEvent(const AdEvent&) {
  // The outcome is settled before the next load is requested, while Skip and Actionreward still
  // describe the advert that closed.
  rewardedClose();
  LoadRewardedAd();
}

void OstrelAdManager::OnRewardedAdReceivedRewardEvent(const AdEvent&) {
  engine::log::info("Used Gets a Reward");
  // Only marks the reward as earned. The action runs when the Hidden event arrives, so the player
  // is back in the game by then.
  Skip = false;
}

void OstrelAdManager::rewardedClose() {
  ::AdManager* f = facade();
  // Skip is true unless a reward event came first. Reward then Hidden runs the stored action;
  // Hidden alone reports a skip and asks for the banner again.
  if (Skip) {
    if (f) f->Reward_For_Applovin_Rewarded_AD_Skipped();
    engine::log::info("Ad has been Skipped");
    if (f) f->Applovin_Show_Banner_Ad();
  } else {
    // Once for each advert shown: a second close of the same one pays nothing more.
    if (f) f->Reward_For_Applovin_Rewarded_AD(rewardPaid_ ? RewardCallback{} : Actionreward);
    rewardPaid_ = true;
    engine::log::info("Ad has been Closed");
    // Back to the default, so the next advert counts as skipped until its own reward event
    // arrives.
    Skip = true;
  }
}

void OstrelAdManager::OnBannerAdLoadedEvent(const AdEvent&) {
  engine::log::info("I have a Banner Ad");
}

void OstrelAdManager::OnAppOpenDismissedEvent(const AdEvent&) {
  // App-open adverts have no load in a retry path, so the next one is requested here, on
  // dismissal.
  sdk().mediation().load(AdFormat::AppOpen, ids().AppOpen_adUnitId);
  ShowBannerAd();
}

void OstrelAdManager::OnRewardedInterstitialAdLoadedEvent(const AdEvent&) {
  Rewarded_Interstitial_retryAttempt = 0;
}

void OstrelAdManager::OnRewardedInterstitialAdLoadFailedEvent(const AdEvent&) {
  retry("LoadRewardedInterstitialAd", Rewarded_Interstitial_retryAttempt);
}

void OstrelAdManager::OnRewardedInterstitialAdFailedToDisplayEvent(const AdEvent&) {
  // Unlike the plain rewarded unit, this one carries no stored action, so there is no payment mark
  // to set.
  LoadRewardedInterstitialAd();
  if (::AdManager* f = facade()) f->Reward_For_Applovin_Rewarded_Intertial_AD_Failed();
}

void OstrelAdManager::OnRewardedInterstitialAdHiddenEvent(const AdEvent&) {
  // Settled before the reload, in the same order as for the plain rewarded unit.
  rewardedInterstitialClose();
  LoadRewardedInterstitialAd();
}

void OstrelAdManager::OnRewardedInterstitialAdReceivedRewardEvent(const AdEvent&) {
  engine::log::info("Used Gets a Reward");
  // Kept apart from Skip, so an outcome on one rewarded unit cannot decide the close of the other.
  Skip_Intertial = false;
}

void OstrelAdManager::rewardedInterstitialClose() {
  ::AdManager* f = facade();
  // Same scheme as rewardedClose(), but the earned branch only tells the façade, which logs it; no
  // callback is involved.
  if (Skip_Intertial) {
    if (f) f->Reward_For_Applovin_Rewarded_Intertial_AD_Skipped();
    engine::log::info("Ad has been Skipped");
  } else {
    if (f) f->Reward_For_Applovin_Rewarded_Intertial_AD();
    engine::log::info("Ad has been Closed");
    Skip_Intertial = true;
  }
}

// All six routers send RevenuePaid here. With distinct unit ids, the unit test in the two rewarded
// routers keeps one payment from being reported twice. The revenue figure is passed on
// unconverted, under a fixed currency code.
void OstrelAdManager::OnAdRevenuePaidEvent(const AdEvent& e) {
  // Straight to the service, without waiting for the analytics wrapper. The unit goes out
  // masked: identifiers never reach a file whole.
  sdk().analytics().logEvent("ad_impression",
                             {{"ad_platform", std::string("AppLovin")},
                              {"ad_source", e.info.networkName},
                              {"ad_unit_name", engine::maskIdentifier(e.info.adUnitIdentifier)},
                              {"ad_format", e.info.adFormat},
                              {"value", e.info.revenue},
                              {"currency", std::string("USD")}});
}
