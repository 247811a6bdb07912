// The player component's advert hooks, bound to gameplay panels in the scene.
#include "player/Kavrex_GameManger.h"

#include <exception>
#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "player/PlayerRefs.h"

using player_refs::show;

namespace {

// An advert request that fails is logged; it never stops the caller.
template <class F>
void adRequest(std::string_view what, F&& request) {
  AdManager* ads = AdManager::Instance;
  // Checked on each request, so a manager that appears later is used from the next call on.
  if (!ads) {
    engine::log::error(std::string(what) + " failed: no AdManager.");
    return;
  }
  try {
    request(*ads);
  } catch (const std::exception& e) {
    engine::log::error(std::string(what) + " failed: " + e.what());
  } catch (...) {
    // Catches what does not derive from std::exception and so has no message to log. With both
    // handlers, interstitialWait goes on to hide its panel after a failed request.
    engine::log::error(std::string(what) + " failed.");
  }
}

}  // namespace

void Kavrex_GameManger::Show_Intertial_Ad(int id) {
  startCoroutine(interstitialWait(id));
}

// The wait panel appears after 0.2 seconds and the request follows at about 1.2. Id 1 asks for the
// MREC as well as the interstitial, id 0 for the interstitial alone; another id just shows the
// panel for a second.
engine::Co Kavrex_GameManger::interstitialWait(int id) {
  co_await engine::WaitSeconds{0.2f};
  show(AdWAitPanel, true);
  co_await engine::WaitSeconds{1.f};
  if (id == 1) {
    Show_MREC_Ad();
    adRequest("Show_Intertial_Ad", [](AdManager& a) { a.Applovin_Show_Intertial_Ad(); });
  } else if (id == 0) {
    adRequest("Show_Intertial_Ad", [](AdManager& a) { a.Applovin_Show_Intertial_Ad(); });
  }
  show(AdWAitPanel, false);
}

void Kavrex_GameManger::Show_Banner_Ad() {
  adRequest("Show_Banner_Ad", [](AdManager& a) { a.Applovin_Show_Banner_Ad(); });
}

void Kavrex_GameManger::Show_MREC_Ad() {
  adRequest("Show_MREC_Ad", [](AdManager& a) { a.Applovin_Show_MREC_Ad(); });
}

void Kavrex_GameManger::Hide_MREC_Ad() {
  adRequest("Hide_MREC_Ad", [](AdManager& a) { a.Applovin_Hide_MREC_Ad(); });
}

void Kavrex_GameManger::Show_AppOpen_Ad() {
  adRequest("Show_AppOpen_Ad", [](AdManager& a) { a.Applovin_Show_AppOpen_Ad(); });
}

// Capturing `action` by reference is enough, as adRequest runs the lambda before it returns. With
// no AdManager the lambda never runs and the callback is dropped uncalled.
void Kavrex_GameManger::Show_Rewarded_Ad(RewardCallback action) {
  adRequest("Show_Rewarded_Ad",
            [&](AdManager& a) { a.Applovin_Show_Rewarded_Ad(std::move(action)); });
}
