/*
 * Passes advert requests from game code to the mediation manager and takes the outcomes of
 * rewarded adverts back from it. Each request runs inside guarded(), which turns an exception,
 * including the one manager() throws when its reference is empty, into a log line. The live
 * instance registers itself in awake() and is reached through the static pointer. update() watches
 * the load flags, which other services raise, until it can latch isConfigured.
 */
#include "services/AdManager.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "services/OstrelAdManager.h"
#include "services/Resources.h"

AdManager* AdManager::Instance = nullptr;

namespace {

// Whatever goes wrong inside is written to the log; the caller carries on.
template <class F>
void guarded(std::string_view what, F&& f) {
  // The second handler also catches thrown values that do not derive from std::exception, so
  // nothing thrown by f gets past this function.
  try {
    f();
  } catch (const std::exception& e) {
    engine::log::error(std::string(what) + " failed: " + e.what());
  } catch (...) {
    engine::log::error(std::string(what) + " failed.");
  }
}

}  // namespace

void AdManager::awake() {
  // A later façade replaces an earlier one; the façade lives for the whole run.
  Instance = this;
  engine().dontDestroyOnLoad(gameObject());
}

void AdManager::update() {
  if (isConfigured) return;  // latched: losing the network later changes nothing
  const auto* app = engine().findService<engine::Application>();
  // Without an Application service the network counts as reachable, so the latch then depends on
  // the three flags alone.
  const bool reachable = !app || app->reachable();
  // OstrelAdManager raises applovinLoaded during its interstitial set-up and admobLoaded when the
  // second SDK reports success.
  if (reachable && analyticsLoaded && admobLoaded && applovinLoaded) isConfigured = true;
}

void AdManager::onDestroy() {
  // The check matters when a later façade has taken over: destroying the older one must not clear
  // the pointer to its successor.
  if (Instance == this) Instance = nullptr;
}

bool AdManager::callMethod(std::string_view name) {
  // The table holds only methods without arguments; the rewarded request needs a callback, so it
  // cannot be called by name here.
  return dispatch(this, name,
                  {{"Applovin_Show_Banner_Ad", &AdManager::Applovin_Show_Banner_Ad},
                   {"Applovin_Hide_Banner_Ad", &AdManager::Applovin_Hide_Banner_Ad},
                   {"Applovin_Show_Intertial_Ad", &AdManager::Applovin_Show_Intertial_Ad},
                   {"Applovin_Show_MREC_Ad", &AdManager::Applovin_Show_MREC_Ad},
                   {"Applovin_Hide_MREC_Ad", &AdManager::Applovin_Hide_MREC_Ad},
                   {"Applovin_Show_AppOpen_Ad", &AdManager::Applovin_Show_AppOpen_Ad}});
}

::OstrelAdManager& AdManager::manager() const {
  ::OstrelAdManager* m = OstrelAdManager.get();
  // The show and hide methods call this inside guarded(), so a missing manager becomes an error
  // line there.
  if (!m) throw std::runtime_error("no OstrelAdManager");
  return *m;
}

void AdManager::Applovin_Show_Banner_Ad() {
  guarded("Applovin_Show_Banner_Ad", [&] { manager().ShowBannerAd(); });
}

void AdManager::Applovin_Hide_Banner_Ad() {
  guarded("Applovin_Hide_Banner_Ad", [&] { manager().HideBannerAd(); });
}

void AdManager::Applovin_Show_Intertial_Ad() {
  guarded("Applovin_Show_Intertial_Ad", [&] { manager().ShowIntertitialAd(); });
}

void AdManager::Applovin_Show_Rewarded_Ad(RewardCallback action) {
  // If there is no manager, the exception comes before the hand-over and the action is dropped
  // without being run.
  guarded("Applovin_Show_Rewarded_Ad", [&] { manager().ShowRewardedAd(std::move(action)); });
}

void AdManager::Applovin_Show_MREC_Ad() {
  guarded("Applovin_Show_MREC_Ad", [&] { manager().ShowMRECAd(); });
}

void AdManager::Applovin_Hide_MREC_Ad() {
  guarded("Applovin_Hide_MREC_Ad", [&] { manager().HideMRECAd(); });
}

void AdManager::Applovin_Show_AppOpen_Ad() {
  guarded("Applovin_Show_AppOpen_Ad", [&] { manager().ShowAppOpenAd(); });
}

void AdManager::Reward_For_Applovin_Rewarded_AD(const RewardCallback& action) {
  guarded("Reward_For_Applovin_Rewarded_AD", [&] {
    engine::log::info("I have Some Reward Due to Applovin RewardedIntertial AD");
    // The callback may be empty: the manager passes an empty one when the advert shown was already
    // paid, and then only the log line appears. An exception from the action is caught by
    // guarded(), so the manager can finish its own bookkeeping.
    if (action) action();
  });
}

void AdManager::Reward_For_Applovin_Rewarded_AD_Skipped() {
  guarded("Reward_For_Applovin_Rewarded_AD_Skipped",
          [] { engine::log::info("Skipped an Applovin Rewarded AD"); });
}

void AdManager::Reward_For_Applovin_Rewarded_AD_Failed() {
  guarded("Reward_For_Applovin_Rewarded_AD_Failed", [&] { No_Video_Ad_Popup(); });
}

void AdManager::Reward_For_Applovin_Rewarded_Intertial_AD() {
  guarded("Reward_For_Applovin_Rewarded_Intertial_AD",
          [] { engine::log::info("I have Some Reward Due to Applovin RewardedIntertial AD"); });
}

void AdManager::Reward_For_Applovin_Rewarded_Intertial_AD_Skipped() {
  guarded("Reward_For_Applovin_Rewarded_Intertial_AD_Skipped",
          [] { engine::log::info("Skipped an Applovin Rewarded AD"); });
}

void AdManager::Reward_For_Applovin_Rewarded_Intertial_AD_Failed() {
  guarded("Reward_For_Applovin_Rewarded_Intertial_AD_Failed", [&] { No_Video_Ad_Popup(); });
}

void AdManager::No_Video_Ad_Popup() {
  // Thrown rather than logged, because the two failure handlers above call this inside guarded().
  // A direct caller has to handle the exception itself.
  if (!Resources::instantiate(engine(), "NoVideo"))
    throw std::runtime_error("no \"NoVideo\" popup template");
}
