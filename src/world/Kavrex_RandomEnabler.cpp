/*
 * Deactivates the direct children, then activates one drawn by index.
 */
#include "world/Kavrex_RandomEnabler.h"

#include "platform/core/Engine.h"

void Kavrex_RandomEnabler::showOneChild(engine::GameObject& parent) {
  engine::Transform& t = parent.transform();
  const int n = t.childCount();
  // A parent without children returns before the draw, so it uses up no random number.
  if (n == 0) return;
  for (engine::Transform* c : t.children()) c->gameObject().setActive(false);
  const int pick = parent.engine().random().range(0, n);
  if (engine::Transform* c = t.child(pick)) c->gameObject().setActive(true);
}
