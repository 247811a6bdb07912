#include "world/Kavrex_Detection.h"

#include "combat/Kavrex_SimplePool.h"
#include "kits/HitBox.h"
#include "platform/core/GameObject.h"
#include "player/Kavrex_GameManger.h"
#include "world/Demo.h"
#include "world/Kavrex_BuldingConfig.h"
#include "world/Kavrex_TrafficConfig.h"
#include "world/Trelmo_EnemyHealth.h"

using engine::GameObject;

namespace {

// The whole soldier: the object of its health. Enemies are spawned under spawn points inside
// the level, so the topmost ancestor would be the level itself.
GameObject& soldierOf(engine::Collider& other, engine::HitBox& box) {
  if (engine::SoldierHealth* h = box.health.get()) return h->gameObject();
  if (auto* h = other.gameObject().getComponentInParent<engine::SoldierHealth>())
    return h->gameObject();
  return other.transform().root()->gameObject();
}

constexpr float kHiddenSoldierSeconds = 5;

void killSoldier(engine::Collider& other, engine::HitBox& box) {
  GameObject& soldier = soldierOf(other, box);
  if (engine::SoldierHealth* h = box.health.get()) h->instantDeath();
  Kavrex_GameManger* gm = Kavrex_GameManger::instance;
  if (gm) {
    GameEssentials& ge = gm->gameEssentials;
    GameObject* copy = Kavrex_SimplePool::Spawn(ge.soulblastParticle,
                                                soldier.transform().position(), engine::Quat{});
    if (copy && ge.ParticleContainer)
      copy->transform().setParent(&ge.ParticleContainer->transform());
    if (GameObject* soul = ge.soulblastParticle.get()) soul->setActive(true);
    if (copy) gm->waitForDEsp(copy);
  }
  soldier.setActive(false);
  // A hidden soldier is never shown again and the level sends a new one: freed a little later,
  // or every contact kill would leave a whole soldier behind for the rest of the level.
  soldier.engine().destroy(soldier, kHiddenSoldierSeconds);
}

}  // namespace

void Kavrex_Detection::onTriggerEnter(engine::Collider& other) {
  GameObject& g = other.gameObject();
  if (auto* box = g.getComponent<engine::HitBox>()) {
    killSoldier(other, *box);
    return;
  }
  if (auto* b = g.getComponent<Kavrex_BuldingConfig>()) {
    Kavrex_GameManger* gm = Kavrex_GameManger::instance;
    if (gm && gm->Controler == Controler::player) b->TakeDamge(kBuildingDamage);
    return;
  }
  if (auto* t = g.getComponent<Kavrex_TrafficConfig>()) {
    t->destroy();
    return;
  }
  if (auto* e = g.getComponent<Trelmo_EnemyHealth>()) {
    e->TakeDamage(kEnemyDamage);
    return;
  }
  if (auto* d = g.getComponent<Demo>()) d->DecHealth(kDummyDamage);
}
