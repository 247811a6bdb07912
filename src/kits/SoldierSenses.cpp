/*
 * Keeps a list of the enabled soldiers for noises to be handed to, and asks the gun once per
 * physics step whether it sees the target. Sight and hearing write the same last known position,
 * but a noise leaves it alone while the target is in view. Noises are also kept apart until taken,
 * so hearing one is not lost to sight.
 */
#include "kits/SoldierSenses.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace engine {

std::vector<SoldierSenses*>& SoldierSenses::listening() {
  static std::vector<SoldierSenses*> list;
  return list;
}

SoldierSenses::~SoldierSenses() {
  leave();
}

void SoldierSenses::awake() {
  if (!gun) gun = gameObject().getComponent<SoldierGun>();
  if (!health) health = gameObject().getComponent<SoldierHealth>();
}

void SoldierSenses::onEnable() {
  if (listed_) return;
  std::vector<SoldierSenses*>& l = listening();
  if (l.capacity() == 0) l.reserve(64);
  l.push_back(this);
  listed_ = true;
}

void SoldierSenses::onDisable() {
  leave();
}

void SoldierSenses::leave() {
  if (!listed_) return;
  std::vector<SoldierSenses*>& l = listening();
  auto it = std::find(l.begin(), l.end(), this);
  // Order in the list carries no meaning, so the last entry fills the gap and nothing is shifted.
  if (it != l.end()) {
    *it = l.back();
    l.pop_back();
  }
  listed_ = false;
}

void SoldierSenses::reportNoise(Vec3 position, float radius) {
  // Written as a negation so that a NaN radius is turned away too.
  if (!position.isFinite() || !(radius > 0)) return;
  for (SoldierSenses* s : listening()) {
    const float r = radius * s->hearing;
    if ((s->transform().position() - position).sqrLength() <= r * r) s->hear(position);
  }
}

void SoldierSenses::hear(Vec3 position) {
  if (SoldierHealth* h = health.get(); h && h->isDead()) return;
  heard_ = true;
  noise_ = position;
  // What it sees is better than what it heard.
  if (!sees_) {
    lastKnown_ = position;
    known_ = true;
  }
}

void SoldierSenses::forget() {
  known_ = false;
  heard_ = false;
  sees_ = false;
  // Stands for never seen; fixedUpdate() stops counting at this value.
  sinceSeen_ = 1e9f;
}

void SoldierSenses::fixedUpdate() {
  const SoldierHealth* h = health.get();
  SoldierGun* g = h && h->isDead() ? nullptr : gun.get();  // a body has no eyes to look for
  sees_ = g && g->seesTargetThisStep();
  if (sees_) {
    lastKnown_ = g->target->position();
    known_ = true;
    sinceSeen_ = 0;
  } else if (sinceSeen_ < 1e9f) {
    sinceSeen_ += engine().time().deltaTime;
  }
}

}  // namespace engine
