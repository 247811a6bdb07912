/*
 * Ties advert requests and screen analytics to the gameplay panels. addGameplayAdverts sets up the
 * advert stack, then attaches components that hold lists of request names; enabling or disabling a
 * panel later sends its list to AdManager through callMethod. Panels absent from the Ui are
 * skipped.
 */
#include "content/PanelAdverts.h"

#include "content/AdStack.h"
#include "content/SceneBuilder.h"
#include "content/gameplay/GameplayBuild.h"
#include "platform/core/Engine.h"
#include "services/AdManager.h"
#include "services/Kavrex_AdCaller.h"
#include "services/ToolKit_Analytics_Events.h"

namespace content {

namespace {

// The manager is looked up at each request, so one that appears later is still found; requests
// made before that are dropped, not queued.
void request(const std::vector<std::string>& names) {
  AdManager* f = AdManager::Instance;
  if (!f) return;
  // Sent in list order, so a banner listed first is asked for before the interstitial.
  for (const std::string& n : names) f->callMethod(n);
}

void screenEvent(const engine::Ref<engine::GameObject>& panel, ToolKit_Analytics_Events::Events e) {
  if (engine::GameObject* g = panel.get())
    g->addComponent<ToolKit_Analytics_Events>().AnalyticsEvents = e;
}

void adverts(const engine::Ref<engine::GameObject>& panel, std::vector<std::string> show,
             std::vector<std::string> hide) {
  engine::GameObject* g = panel.get();
  if (!g) return;
  auto& a = g->addComponent<PanelAdverts>();
  a.onShow = std::move(show);
  a.onHide = std::move(hide);
}

}  // namespace

void PanelAdverts::onEnable() {
  request(onShow);
}

void PanelAdverts::onDisable() {
  request(onHide);
}

void addGameplayAdverts(SceneBuilder& b, const gameplay::Ui& ui) {
  ensureAdStack(b.engine());
  using E = ToolKit_Analytics_Events::Events;
  screenEvent(ui.hud, E::GameplayScreen);
  screenEvent(ui.pause, E::PauseScreen);
  screenEvent(ui.fail, E::GameOverScreen);
  screenEvent(ui.complete, E::GameCompleteScreen);
  // The level's end: a banner under the panel and an interstitial once; the pause panel
  // carries the MREC.
  adverts(ui.objective, {"Applovin_Show_Banner_Ad"}, {"Applovin_Hide_Banner_Ad"});
  // The interstitial has no hide request of its own; closing the panel withdraws only the banner.
  adverts(ui.complete, {"Applovin_Show_Banner_Ad", "Applovin_Show_Intertial_Ad"},
          {"Applovin_Hide_Banner_Ad"});
  adverts(ui.fail, {"Applovin_Show_Banner_Ad", "Applovin_Show_Intertial_Ad"},
          {"Applovin_Hide_Banner_Ad"});
  adverts(ui.pause, {"Applovin_Show_MREC_Ad"}, {"Applovin_Hide_MREC_Ad"});
  // Optional: without the object or its caller the wait overlay is left unlinked.
  if (engine::GameObject* ads = b.engine().find("Ads"))
    if (auto* caller = ads->getComponent<Kavrex_AdCaller>()) caller->LoadAd = ui.adWait;
}

}  // namespace content
