/*
 * Moves every widget below this object as one group. Each frame works from the stored layout and
 * not from the last position, so no error builds up.
 */
#include "content/HintBob.h"

#include <cmath>
#include <numbers>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace content {

void HintBob::update() {
  if (!taken_) {
    taken_ = true;
    std::vector<engine::Widget*> widgets;
    gameObject().getComponentsInChildren(widgets, true);
    for (engine::Widget* w : widgets) base_.push_back({w, w->rect});
  }
  // Unscaled: a hint keeps moving on a paused screen.
  t_ += engine().time().unscaledDeltaTime;
  // Eases from 0 to 1 and back: with a period of 1.4, k is 0.5 at 0.35 s and 1 at 0.7 s. A period
  // of 0 keeps the widgets at rest.
  const float k =
      period > 0 ? 0.5f - 0.5f * std::cos(t_ / period * 2 * std::numbers::pi_v<float>) : 0;
  for (const Base& b : base_)
    if (engine::Widget* w = b.widget.get())
      w->rect = {b.rect.x + travel.x * k, b.rect.y + travel.y * k, b.rect.w, b.rect.h};
}

}  // namespace content
