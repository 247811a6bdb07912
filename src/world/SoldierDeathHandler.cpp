/*
 * Subscribes to a soldier's health and, when its death event fires, plays the cry, starts two
 * shared effects, updates the level's counts and adds score. awake() makes the subscription and
 * onSoldierDeath() does the rest, skipping the parts whose manager is absent.
 */
#include "world/SoldierDeathHandler.h"

#include "gameplay/Toolkit_GameplayManager.h"
#include "gameplay/Toolkit_SoundManager.h"
#include "platform/fx/ParticleSystem.h"
#include "player/Kavrex_GameManger.h"

using engine::GameObject;
using engine::Ref;

void SoldierDeathHandler::awake() {
  if (!health) health = gameObject().getComponentInParent<engine::SoldierHealth>();
  if (engine::SoldierHealth* h = health.get()) {
    // The listener holds a loose reference and tests it, so a death event raised after this
    // handler is gone does nothing.
    h->onDeath.addListener([self = engine::LooseRef<SoldierDeathHandler>(this)](engine::SoldierHealth&) {
      if (SoldierDeathHandler* s = self.get()) s->onSoldierDeath();
    });
  }
}

void SoldierDeathHandler::onSoldierDeath() {
  if (Toolkit_SoundManager* s = Toolkit_SoundManager::instance) s->playDeathClip();
  Kavrex_GameManger* gm = Kavrex_GameManger::instance;
  if (gm) {
    playEffect(gm->gameEssentials.EnemyblastParticle.get());
    playEffect(gm->gameEssentials.soulblastParticle.get());
  }
  Toolkit_GameplayManager* gpm = Toolkit_GameplayManager::Instance;
  if (Kavrex_lLevelManager* lm = gpm ? gpm->levelmanager.get() : nullptr) {
    // Both counts change before checkStatus(), so the level is judged with this death included.
    lm->currentliveenemies -= 1;
    lm->DeadEnemies += 1;
    lm->checkStatus();
  }
  if (gm) gm->AddScore(gm->gameEssentials.scoreData.enemy);
}

// The soldier is often hidden at once (a contact kill), which would end a sequence of its own;
// the effect runs its sequence itself.
void SoldierDeathHandler::playEffect(GameObject* effect) {
  if (!effect) return;
  effect->setActive(true);
  if (auto* ps = effect->getComponentInChildren<engine::ParticleSystem>()) {
    ps->startCoroutine(effectSequence(Ref<GameObject>(effect)));
  } else if (Kavrex_GameManger* gm = Kavrex_GameManger::instance) {
    // An effect without a particle system still needs a runner to hide it after the wait, so the
    // player component takes over.
    gm->startCoroutine(effectSequence(Ref<GameObject>(effect)));
  }
}

engine::Co SoldierDeathHandler::effectSequence(Ref<GameObject> effect) {
  if (GameObject* e = effect.get())
    if (auto* ps = e->getComponentInChildren<engine::ParticleSystem>()) ps->play();
  co_await engine::WaitSeconds{kEffectSeconds};
  // The reference is resolved afresh, since the effect may have gone during the wait.
  if (GameObject* e = effect.get()) {
    if (auto* ps = e->getComponentInChildren<engine::ParticleSystem>(true)) ps->stop();
    e->setActive(false);
  }
}
