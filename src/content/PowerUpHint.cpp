/*
 * Shows a hint while a touch timer runs or the pointer hovers, and rewrites its text from the lock
 * image's fill on each frame it is shown.
 */
#include "content/PowerUpHint.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiSystem.h"

namespace content {

std::string PowerUpHint::describe(const std::string& name, float fill, bool lockShown) {
  if (!lockShown || fill <= 0.001f) return name + ": open";
  // A fill of 0.75 reads as 25% open.
  const int open = static_cast<int>(std::lround((1 - fill) * 100));
  return name + ": locked, " + std::to_string(open) + "% open. Clear levels to open it.";
}

void PowerUpHint::update() {
  // Unscaled time lets the hint run out even while the game is paused.
  touched_ -= engine().time().unscaledDeltaTime;
  const bool show = touched_ > 0 || engine().service<engine::UiSystem>().hovered(gameObject());
  engine::GameObject* h = hint.get();
  if (!h) return;
  if (show) {
    const engine::Image* l = lock.get();
    if (engine::Text* t = hintText.get())
      t->text = describe(name, l ? l->fillAmount() : 0, l && l->gameObject().activeInHierarchy());
  }
  if (h->activeSelf() != show) h->setActive(show);
}

void PowerUpHint::onDisable() {
  // Otherwise time left from a touch would bring the hint back on enabling.
  touched_ = 0;
  if (engine::GameObject* h = hint.get()) h->setActive(false);
}

}  // namespace content
