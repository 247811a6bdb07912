/*
 * Makes a pool of chasers on the first enable, sends them all out on every enable, then watches
 * for copies that went inactive and sends each back after its wait. Both paths go through send,
 * which takes the spawn points in turn. copies_ and down_ run in parallel, one timer a copy.
 */
#include "content/ChaserSpawner.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/nav/NavMeshAgent.h"
#include "world/Trelmo_EnemyHealth.h"

namespace content {

using engine::GameObject;

void ChaserSpawner::send(GameObject& chaser) {
  // With three points, next_ at 0, 1, 2, 3 picks points 0, 1, 2, 0.
  const engine::Transform* at =
      spawnPoints.empty() ? nullptr
                          : spawnPoints[static_cast<size_t>(next_++) % spawnPoints.size()].get();
  if (at) {
    chaser.transform().setPosition(at->position());
    chaser.transform().setRotation(at->rotation());
    if (auto* agent = chaser.getComponentInChildren<engine::NavMeshAgent>(true))
      agent->warp(at->position());
  }
  chaser.setActive(true);  // comes back with full health, its bar and its agent
}

void ChaserSpawner::onEnable() {
  if (count <= 0) return;
  gameplay::rampChasers(chasers, level);
  if (copies_.empty()) {
    for (int i = 0; i < count; ++i) {
      GameObject* tmpl = chasers.templates[static_cast<size_t>(i) % gameplay::kChaserKinds];
      if (!tmpl) continue;
      GameObject& copy = engine().instantiate(*tmpl, &transform());
      copy.name = tmpl->name + " " + std::to_string(i + 1);
      copies_.push_back(&copy);
    }
    down_.assign(copies_.size(), 0);
  }
  for (size_t i = 0; i < copies_.size(); ++i)
    if (GameObject* c = copies_[i].get()) send(*c);
}

void ChaserSpawner::update() {
  const float dt = engine().time().deltaTime;
  for (size_t i = 0; i < copies_.size(); ++i) {
    GameObject* c = copies_[i].get();
    // Reads its own flag, so a chaser hidden only by an inactive parent does not count as fallen.
    if (!c || c->activeSelf()) continue;
    down_[i] += dt;
    if (down_[i] < returnSeconds) continue;
    down_[i] = 0;
    send(*c);
  }
}

int ChaserSpawner::out() const {
  int n = 0;
  for (const auto& c : copies_)
    if (c && c->activeInHierarchy()) ++n;
  return n;
}

}  // namespace content
