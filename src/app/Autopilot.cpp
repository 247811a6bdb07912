#include "app/Autopilot.h"

#include <cstdio>
#include <limits>

#include "gameplay/Toolkit_GameplayManager.h"
#include "kits/HitBox.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Button.h"
#include "player/Kavrex_GameManger.h"
#include "world/Kavrex_BuldingConfig.h"
#include "world/Kavrex_TrafficConfig.h"

namespace app {
namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vec3;

bool shown(const engine::Ref<GameObject>& g) { return g && g->activeInHierarchy(); }

}  // namespace

bool Autopilot::pressFirstButton(GameObject& panel, const char* preferredName) {
  std::vector<engine::Button*> buttons;
  panel.getComponentsInChildren(buttons);
  engine::Button* chosen = nullptr;
  for (engine::Button* b : buttons) {
    if (!b->interactable || !b->isActiveAndEnabled()) continue;
    if (preferredName && b->gameObject().name == preferredName) {
      chosen = b;
      break;
    }
    if (!chosen) chosen = b;
  }
  if (!chosen) return false;
  engine::log::info("Autopilot: pressing " + chosen->gameObject().name + ".");
  return chosen->press();
}

void Autopilot::scanTargets(engine::Engine& e) {
  nextScanFrame_ = e.time().frameCount + 30;
  targets_.clear();
  auto add = [&](GameObject& g) {
    Target t{&g, g.getComponent<engine::Collider>(), g.getComponent<engine::HitBox>(), {}};
    if (auto* box = g.getComponent<engine::BoxCollider>()) t.localCenter = box->center();
    targets_.push_back(t);
  };
  e.forEachObjectOfType<engine::HitBox>([&](engine::HitBox& h) { add(h.gameObject()); });
  e.forEachObjectOfType<Kavrex_BuldingConfig>([&](Kavrex_BuldingConfig& b) { add(b.gameObject()); });
  e.forEachObjectOfType<Kavrex_TrafficConfig>([&](Kavrex_TrafficConfig& t) { add(t.gameObject()); });
}

void Autopilot::releaseFire(engine::Engine& e) {
  if (heldKey_ >= 0) e.input().setKey(heldKey_, false);
  heldKey_ = -1;
}

bool Autopilot::step(engine::Engine& e) {
  if (!outcome_.empty()) return false;
  Toolkit_GameplayManager* gm = Toolkit_GameplayManager::Instance;
  Kavrex_GameManger* player = Kavrex_GameManger::instance;
  if (!gm || !player || e.time().frameCount < waitUntilFrame_) return true;

  for (auto [panel, name] : {std::pair{&gm->gameplayManager_CompletePanel, "complete"},
                             std::pair{&gm->gameplayManager_FailPanel, "fail"}}) {
    if (!shown(*panel)) continue;
    releaseFire(e);
    if (pressNext_ && std::string(name) == "complete") {
      engine::log::info("Autopilot: level complete, going on.");
      pressFirstButton(**panel, "Next");
      waitUntilFrame_ = e.time().frameCount + 5;
      return true;
    }
    outcome_ = name;
    char when[32];
    std::snprintf(when, sizeof when, "%.2f", e.time().unscaledTime);
    engine::log::info(std::string("Autopilot: stopped on the ") + name + " panel after " + when +
                      " s, score " +
                      std::to_string(player->gameEssentials.currentScore) + ".");
    return false;
  }
  if (shown(gm->gameplayManager_ObjectivePanel)) {
    pressFirstButton(*gm->gameplayManager_ObjectivePanel, "OK");
    waitUntilFrame_ = e.time().frameCount + 2;
    return true;
  }
  if (shown(gm->gameplayManager_PausePanel)) {
    pressFirstButton(*gm->gameplayManager_PausePanel, "Resume");
    return true;
  }
  aimAndFire(e);
  return true;
}

void Autopilot::aimAndFire(engine::Engine& e) {
  Kavrex_GameManger& p = *Kavrex_GameManger::instance;
  if (p.gameEssentials.gameWin) {
    releaseFire(e);
    return;
  }
  // The ray origin of the form and whether the ray runs backwards along it (the car's muzzle).
  Transform* origin = nullptr;
  bool reversed = false;
  float range = p.weaponEssentials.carWeaponEssentials.range;
  int key = engine::key::V;
  switch (p.Controler) {
    case Controler::player:
      if (p.PlayerRayPos) origin = &p.PlayerRayPos->transform();
      range = p.weaponEssentials.PlayerWeaponEssentials.range;
      key = engine::key::A;
      break;
    case Controler::dino:
      origin = p.raytransform.get();
      key = engine::key::A;
      break;
    case Controler::car: {
      auto& cw = p.weaponEssentials.carWeaponEssentials;
      if (cw.index >= 0 && cw.index < static_cast<int>(cw.spawnPosition.size()))
        origin = cw.spawnPosition[cw.index].get();
      reversed = true;
      break;
    }
    case Controler::bike:
      origin = p.weaponEssentials.bikeWeaponEssentials.rayTransform.get();
      break;
    default:
      break;
  }
  if (!origin) {
    releaseFire(e);
    return;
  }

  if (e.time().frameCount >= nextScanFrame_) scanTargets(e);
  const Vec3 from = origin->position();
  Vec3 best;
  float bestDistance = std::numeric_limits<float>::max();
  for (const Target& t : targets_) {
    GameObject* g = t.object.get();
    if (!g || !g->activeInHierarchy()) continue;
    if (t.collider && !t.collider->isActiveAndEnabled()) continue;
    if (t.hitBox && (!t.hitBox->health || t.hitBox->health->isDead())) continue;
    Vec3 at = g->transform().transformPoint(t.localCenter);
    float d = engine::distance(from, at);
    if (d <= range && d < bestDistance) {
      bestDistance = d;
      best = at;
    }
  }

  if (bestDistance == std::numeric_limits<float>::max()) {
    releaseFire(e);
    return;
  }
  Vec3 dir = reversed ? from - best : best - from;
  origin->setRotation(engine::Quat::lookRotation(dir));
  if (heldKey_ != key) {
    releaseFire(e);
    e.input().setKey(key, true);
    heldKey_ = key;
  }
}

}  // namespace app
