#pragma once
// An engine with the advert, consent and analytics stack on the offline stand-ins, as the first
// scene builds it, and a clock to run it.
#include <functional>
#include <optional>

#include "content/AdStack.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/sdk/AdNetworkSdk.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/sdk/SdkRuntime.h"
#include "progress/ProgressStore.h"
#include "services/AdManager.h"
#include "services/Ids.h"
#include "services/OstrelAdManager.h"
#include "services/OstrelAnalytics.h"

struct AdStackRig {
  static constexpr float kFrame = 1.f / 60;

  // `fill` replaces the run's fill rate (1: every load fills) so a case does not hang on a roll.
  explicit AdStackRig(engine::AdsBehaviour behaviour = engine::AdsBehaviour::Fill,
                      std::optional<float> fill = 1.f, bool build = true) {
    engine::log::setQuiet(true);
    ProgressStore::install(nullptr);
    OstrelAdManager::_isInitialized = false;
    sdk().configure(behaviour, 7);
    sdk().mediation().setFillRate(fill);
    if (behaviour == engine::AdsBehaviour::Offline)
      eng.service<engine::Application>().setInternetReachability(
          engine::NetworkReachability::NotReachable);
    if (build) buildStack();
  }
  ~AdStackRig() { engine::log::setQuiet(false); }

  void buildStack() {
    facade = &content::ensureAdStack(eng);
    manager = facade->OstrelAdManager.get();
    analytics = facade->OstrelAnalytics.get();
    ids = manager->Ids.get();
  }

  engine::SdkRuntime& sdk() { return eng.service<engine::SdkRuntime>(); }
  engine::MediationSdk& mediation() { return sdk().mediation(); }

  void run(float seconds) {
    const int n = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < n; ++i) eng.frame(kFrame);
  }
  // Frames until `done` holds; false when it never did within `limit` seconds.
  bool runUntil(const std::function<bool()>& done, float limit = 30) {
    for (float t = 0; t < limit; t += kFrame) {
      if (done()) return true;
      eng.frame(kFrame);
    }
    return done();
  }
  bool configured() {
    return runUntil([&] { return facade->isConfigured; });
  }
  bool rewardedReady() {
    return runUntil([&] { return mediation().isReady(ids->Applovin_Rewarded_adUnitId); });
  }

  engine::Engine eng;
  AdManager* facade = nullptr;
  OstrelAdManager* manager = nullptr;
  OstrelAnalytics* analytics = nullptr;
  Ids* ids = nullptr;
};
