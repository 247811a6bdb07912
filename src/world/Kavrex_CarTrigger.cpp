/*
 * Pauses the parent's waypoint mover when a player or traffic collider enters the volume and
 * resumes it when one leaves. Both handlers use the same tag filter.
 */
#include "world/Kavrex_CarTrigger.h"

#include "kits/WaypointMover.h"
#include "platform/core/GameObject.h"

namespace {

bool blocks(const engine::Collider& other) {
  const engine::GameObject& g = other.gameObject();
  return g.compareTag("Player") || g.compareTag("Traffic");
}

engine::WaypointMover* parentMover(const engine::Transform& self) {
  engine::Transform* p = self.parent();
  // Only the direct parent is searched; without a mover there, both handlers do nothing.
  return p ? p->gameObject().getComponent<engine::WaypointMover>() : nullptr;
}

}  // namespace

void Kavrex_CarTrigger::onTriggerEnter(engine::Collider& other) {
  if (!blocks(other)) return;
  if (auto* m = parentMover(transform())) m->pause();
}

void Kavrex_CarTrigger::onTriggerExit(engine::Collider& other) {
  if (!blocks(other)) return;
  if (auto* m = parentMover(transform())) m->resume();
}
