/*
 * Runs a building's cycle of damage, blast and return. Once a hit brings the health to zero or
 * below, destroy() turns off collision and drawing and starts two coroutines: one shows a pooled
 * blast effect for a while, the other brings the building back when the wait is over and the place
 * is clear. The sinking in update() is separate and runs only while the `Destroy` flag is set.
 */
#include "world/Kavrex_BuldingConfig.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "combat/Kavrex_SimplePool.h"
#include "kits/CombatFeedback.h"
#include "kits/TutorialSteps.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "player/Kavrex_GameManger.h"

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
  // Covers a share of the remaining way each frame: at speed 0.3 and a 0.02 s frame the share is
  // 0.006, so from height 0 the first step is 0.075 down.
  pos.y = pos.y + (kSinkDepth - pos.y) * t;
  transform().setLocalPosition(pos);
  // The steps shrink as the target of -12.5 gets near, so the sinking ends at -12 instead of
  // waiting for an exact arrival.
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
  // Only drawing and collision are switched off; the object stays active and carries the rebuild
  // coroutine.
  if (auto* r = meshRenderer.get()) r->visible = false;
  startCoroutine(rebuild());
  // The tutorial pays its own coins, step by step.
  if (gm && !engine::TutorialSteps::current()) gm->AddScore(gm->gameEssentials.scoreData.building);
}

bool Kavrex_BuldingConfig::occupied() const {
  const auto* box = gameObject().getComponent<engine::BoxCollider>();
  if (!box) return false;
  const engine::Transform& t = transform();
  const engine::Vec3 s = t.lossyScale();
  const engine::Vec3 size = box->size();
  // Half the scaled box plus a margin of 0.5: a size of 4 at scale 2 gives 4.5. The sphere below
  // reaches the corners of this box, so it only gathers candidates for the exact test in the loop.
  const engine::Vec3 half{std::fabs(size.x * s.x) / 2 + 0.5f, std::fabs(size.y * s.y) / 2 + 0.5f,
                          std::fabs(size.z * s.z) / 2 + 0.5f};
  thread_local std::vector<engine::Collider*> near;
  engine::Physics::overlapSphere(t.transformPoint(box->center()), half.length(), near,
                                 ~engine::LayerMask{0});
  for (const engine::Collider* c : near) {
    const engine::GameObject& g = c->gameObject();
    if (c->isTrigger() || (!c->attachedRigidbody() && !g.compareTag("Player"))) continue;
    if (g.transform().isChildOf(t)) continue;
    const engine::Vec3 p = t.inverseTransformPoint(g.transform().position()) - box->center();
    // The inverse transform took out rotation and scale; multiplying the scale back in gives world
    // lengths along the building's own axes, comparable with `half`. What is tested is the
    // object's position, not the extent of its collider.
    const engine::Vec3 local{p.x * s.x, p.y * s.y, p.z * s.z};
    if (std::fabs(local.x) < half.x && std::fabs(local.y) < half.y && std::fabs(local.z) < half.z)
      return true;
  }
  return false;
}

// The template reference is taken by value, so the coroutine holds its own copy across the wait.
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
  // Coming back round a car, a soldier or the robot would hold them inside it for good: it
  // waits until the place is clear.
  while (occupied()) co_await engine::WaitSeconds{1};
  if (auto* r = meshRenderer.get()) r->visible = true;
  if (auto* c = gameObject().getComponent<engine::Collider>()) c->setEnabled(true);
}
