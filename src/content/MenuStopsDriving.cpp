/*
 * Switches the driving object off when its panel is enabled, and back on when the last of the
 * listed panels goes.
 */
#include "content/MenuStopsDriving.h"

#include "platform/core/GameObject.h"

namespace content {

void MenuStopsDriving::onEnable() {
  if (engine::GameObject* g = driving.get()) g->setActive(false);
}

void MenuStopsDriving::onDisable() {
  // Its own panel is skipped, so only another one can keep driving off.
  for (const auto& p : panels)
    if (p && p.get() != &gameObject() && p->activeInHierarchy()) return;
  if (engine::GameObject* g = driving.get()) g->setActive(true);
}

}  // namespace content
