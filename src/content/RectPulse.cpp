/*
 * Carries the transform's x scale over to widget rectangles and font sizes. The first lateUpdate
 * records them, and later scales are worked out from that record, so widgets added, moved or
 * resized afterwards are not allowed for.
 */
#include "content/RectPulse.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

namespace content {

void RectPulse::lateUpdate() {
  if (!taken_) {
    // Taken once, before any scaling, so the pulse never drifts.
    taken_ = true;
    std::vector<engine::Widget*> widgets;
    gameObject().getComponentsInChildren(widgets, true);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (engine::Widget* w : widgets) {
      auto* t = dynamic_cast<engine::Text*>(w);
      base_.push_back({w, w->rect, t ? t->fontSize : 0});
      x0 = std::min(x0, w->rect.x);
      y0 = std::min(y0, w->rect.y);
      x1 = std::max(x1, w->rect.x + w->rect.w);
      y1 = std::max(y1, w->rect.y + w->rect.h);
    }
    // Widgets spanning x 100 to 200 and 300 to 500 give a middle of 300.
    if (!base_.empty()) middle_ = {(x0 + x1) / 2, (y0 + y1) / 2};
  }
  const float s = transform().localScale().x;
  if (s == applied_) return;
  applied_ = s;
  for (const Base& b : base_) {
    engine::Widget* w = b.widget.get();
    if (!w) continue;
    // With a middle of 300 and a scale of 1.1, a left edge at 100 moves to 300 - 200 * 1.1 = 80.
    w->rect = {middle_.x + (b.rect.x - middle_.x) * s, middle_.y + (b.rect.y - middle_.y) * s,
               b.rect.w * s, b.rect.h * s};
    if (auto* t = dynamic_cast<engine::Text*>(w)) t->fontSize = b.fontSize * s;
  }
}

}  // namespace content
