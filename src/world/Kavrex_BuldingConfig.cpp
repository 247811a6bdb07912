#include "world/Kavrex_BuldingConfig.h"

#include <algorithm>

#include "combat/Kavrex_SimplePool.h"
#include "kits/CombatFeedback.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "player/Kavrex_GameManger.h"
#include "world/TutorialPresence.h"

using engine::GameObject;
using engine::Ref;

void Kavrex_BuldingConfig::start() {
  Currenthealth = kStartHealth;
  speed = kSinkSpeed;
}

void Kavrex_BuldingConfig::update() {
  if (!Destroy) return;
  pos = transform().localPosition();
  const float t = engine::clamp01(speed * engine::time::deltaTime());
  pos.y = pos.y + (kSinkDepth - pos.y) * t;
  transform().setLocalPosition(pos);
  if (pos.y <= kSunkAt) Destroy = false;
}

void Kavrex_BuldingConfig::TakeDamge(float val) {
  Currenthealth -= val;
  if (Currenthealth <= 0) destroy();
}

void Kavrex_BuldingConfig::destroy() {
  if (auto* c = gameObject().getComponent<engine::Collider>()) c->setEnabled(false);
  engine::reportCombat([&](auto& f) { f.explosion(transform().position(), 3, true); });
  Kavrex_GameManger* gm = Kavrex_GameManger::instance;
  if (gm && !gm->gameEssentials.blastParticle.empty()) {
    const auto& blasts = gm->gameEssentials.blastParticle;
    const int pick = engine().random().range(0, static_cast<int>(blasts.size()));
    startCoroutine(blast(blasts[pick]));
  } else {
    engine::log::error("Kavrex_BuldingConfig: no blast effects in the scene.");
  }
  if (auto* r = meshRenderer.get()) r->visible = false;
  startCoroutine(rebuild());
  if (gm && !tutorialPresent()) gm->AddScore(gm->gameEssentials.scoreData.building);
}

engine::Co Kavrex_BuldingConfig::blast(Ref<GameObject> tmpl) {
  Ref<GameObject> copy =
      Kavrex_SimplePool::Spawn(tmpl, transform().position(), engine::Quat::identity());
  if (GameObject* g = copy.get()) {
    Kavrex_GameManger* gm = Kavrex_GameManger::instance;
    if (GameObject* box = gm ? gm->gameEssentials.ParticleContainer.get() : nullptr)
      g->transform().setParent(&box->transform());
    g->setActive(true);
    if (auto* ps = g->getComponentInChildren<engine::ParticleSystem>()) ps->play();
  }
  co_await engine::WaitSeconds{kBlastSeconds};
  Kavrex_SimplePool::Despawn(copy);
}

engine::Co Kavrex_BuldingConfig::rebuild() {
  co_await engine::WaitSeconds{kRebuildSeconds};
  if (auto* r = meshRenderer.get()) r->visible = true;
  if (auto* c = gameObject().getComponent<engine::Collider>()) c->setEnabled(true);
}
