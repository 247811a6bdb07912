#include "services/Kavrex_AdCaller.h"

#include <utility>

#include "platform/core/Log.h"

Kavrex_AdCaller* Kavrex_AdCaller::instance = nullptr;

void Kavrex_AdCaller::awake() {
  instance = this;
}

void Kavrex_AdCaller::onDestroy() {
  if (instance == this) instance = nullptr;
}

void Kavrex_AdCaller::Show_rewarded(RewardCallback action) {
  AdManager* ads = AdManager::Instance;
  if (!ads) {
    engine::log::error("Show_rewarded failed: no AdManager.");
    return;
  }
  ads->Applovin_Show_Rewarded_Ad(std::move(action));
}
