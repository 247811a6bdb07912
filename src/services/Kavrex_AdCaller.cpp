/*
 * Hands rewarded requests from the scene to the advert façade, and keeps a static pointer to the
 * current caller.
 */
#include "services/Kavrex_AdCaller.h"

#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

Kavrex_AdCaller* Kavrex_AdCaller::instance = nullptr;

void Kavrex_AdCaller::awake() {
  instance = this;
}

void Kavrex_AdCaller::onDestroy() {
  // When a new scene's caller has already registered, the old one must leave that pointer alone.
  if (instance == this) instance = nullptr;
}

bool Kavrex_AdCaller::callMethod(std::string_view name) {
  return dispatch(this, name, {{"test", &Kavrex_AdCaller::test}});
}

void Kavrex_AdCaller::Show_rewarded(RewardCallback action) {
  // Without a façade nothing is asked for; the line says why nothing happened.
  AdManager* ads = AdManager::Instance;
  if (!ads) {
    engine::log::error("Show_rewarded failed: no AdManager.");
    return;
  }
  ads->Applovin_Show_Rewarded_Ad(std::move(action));
}

void Kavrex_AdCaller::test() {
  engine::log::info("gift");
}

engine::Co Kavrex_AdCaller::wait() {
  co_await engine::WaitSeconds{1.f};
  // The reference is resolved again after the waits, since the overlay may be destroyed meanwhile.
  // It shows from second 1 to second 4.
  if (engine::GameObject* g = LoadAd.get()) g->setActive(true);
  co_await engine::WaitSeconds{2.f};
  co_await engine::WaitSeconds{1.f};
  if (engine::GameObject* g = LoadAd.get()) g->setActive(false);
}
