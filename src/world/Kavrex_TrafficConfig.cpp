/*
 * Takes damage off a traffic vehicle's health and, once that is spent, swaps the vehicle for an
 * explosion and adds score. Damage leads to destroy(), which starts carBlast() on the effect's
 * particle system or, failing that, on the player component. The effect object comes from the
 * player component, so the vehicles share it.
 */
#include "world/Kavrex_TrafficConfig.h"

#include "kits/CombatFeedback.h"
#include "kits/TutorialSteps.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "player/Kavrex_GameManger.h"

using engine::GameObject;
using engine::Ref;

// From 100, a hit of 60 leaves 40 and a second leaves -20, which destroys the vehicle; reaching
// exactly 0 does too.
void Kavrex_TrafficConfig::TakeDamge(float val) {
  Currenthealth -= val;
  if (Currenthealth <= 0) destroy();
}

void Kavrex_TrafficConfig::destroy() {
  if (auto* c = gameObject().getComponent<engine::Collider>()) c->setEnabled(false);
  engine::reportCombat([&](auto& f) { f.explosion(transform().position(), 2, false); });
  Kavrex_GameManger* gm = Kavrex_GameManger::instance;
  GameObject* effect = gm ? gm->gameEssentials.carblastParticle.get() : nullptr;
  if (effect) {
    // The vehicle hides itself in the sequence, which would end a sequence of its own; the
    // effect runs it instead.
    effect->transform().setPosition(transform().position());
    effect->setActive(true);
    auto* ps = effect->getComponentInChildren<engine::ParticleSystem>();
    engine::Behaviour* runner = ps ? static_cast<engine::Behaviour*>(ps) : gm;
    runner->startCoroutine(carBlast(Ref<GameObject>(effect), Ref<GameObject>(gameObject())));
  } else {
    engine::log::error("Kavrex_TrafficConfig: no car-blast effect in the scene.");
    gameObject().setActive(false);
  }
  // The tutorial pays its own coins, step by step.
  if (gm && !engine::TutorialSteps::current()) gm->AddScore(gm->gameEssentials.scoreData.traffic);
}

// Static, so it uses no member of the vehicle component while it runs on another object.
engine::Co Kavrex_TrafficConfig::carBlast(Ref<GameObject> effect, Ref<GameObject> vehicle) {
  if (GameObject* e = effect.get())
    if (auto* ps = e->getComponentInChildren<engine::ParticleSystem>()) ps->play();
  if (GameObject* v = vehicle.get()) v->setActive(false);
  co_await engine::WaitSeconds{kBlastSeconds};
  // Looked up again because the effect may have gone during the wait.
  if (GameObject* e = effect.get()) {
    if (auto* ps = e->getComponentInChildren<engine::ParticleSystem>(true)) ps->stop();
    e->setActive(false);
  }
}
