#include "services/AdManager.h"

#include <exception>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

AdManager* AdManager::Instance = nullptr;

namespace {

void noService(std::string_view request) {
  engine::log::info("AdManager " + std::string(request) + ": no advert service yet");
}

}  // namespace

void AdManager::awake() {
  // A later façade replaces an earlier one; the façade lives for the whole run.
  Instance = this;
  engine().dontDestroyOnLoad(gameObject());
}

void AdManager::onDestroy() {
  if (Instance == this) Instance = nullptr;
}

bool AdManager::callMethod(std::string_view name) {
  return dispatch(this, name,
                  {{"Applovin_Show_Banner_Ad", &AdManager::Applovin_Show_Banner_Ad},
                   {"Applovin_Hide_Banner_Ad", &AdManager::Applovin_Hide_Banner_Ad},
                   {"Applovin_Show_Intertial_Ad", &AdManager::Applovin_Show_Intertial_Ad},
                   {"Applovin_Show_MREC_Ad", &AdManager::Applovin_Show_MREC_Ad},
                   {"Applovin_Hide_MREC_Ad", &AdManager::Applovin_Hide_MREC_Ad},
                   {"Applovin_Show_AppOpen_Ad", &AdManager::Applovin_Show_AppOpen_Ad}});
}

void AdManager::Applovin_Show_Banner_Ad() {
  noService("Applovin_Show_Banner_Ad");
}

void AdManager::Applovin_Hide_Banner_Ad() {
  noService("Applovin_Hide_Banner_Ad");
}

void AdManager::Applovin_Show_Intertial_Ad() {
  noService("Applovin_Show_Intertial_Ad");
}

void AdManager::Applovin_Show_MREC_Ad() {
  noService("Applovin_Show_MREC_Ad");
}

void AdManager::Applovin_Hide_MREC_Ad() {
  noService("Applovin_Hide_MREC_Ad");
}

void AdManager::Applovin_Show_AppOpen_Ad() {
  noService("Applovin_Show_AppOpen_Ad");
}

void AdManager::Applovin_Show_Rewarded_Ad(RewardCallback action) {
  // Until the advert service is wired in, a rewarded request pays out at once, so what it
  // unlocks can be played. A failing reward is logged; the caller carries on.
  noService("Applovin_Show_Rewarded_Ad");
  if (!action) return;
  try {
    action();
  } catch (const std::exception& e) {
    engine::log::error(std::string("Applovin_Show_Rewarded_Ad reward failed: ") + e.what());
  } catch (...) {
    engine::log::error("Applovin_Show_Rewarded_Ad reward failed.");
  }
}
