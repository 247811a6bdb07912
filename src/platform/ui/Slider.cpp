/*
 * Draws a slider and keeps its value. Code and drags both end in set(), which limits the value,
 * drops changes that make no difference and notifies. Drags arrive as a canvas position, which
 * dragTo() turns into a fraction of the rect's width.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Slider::draw(InterfacePainter& painter) const {
  const Rect& r = rect;
  const Color c = controlLook(painter, color);
  const float v = std::clamp(normalizedValue(), 0.f, 1.f);
  // For a height of 20 the bar is 7 high and starts 6.5 below the top of the rect.
  const float barH = std::max(4.f, r.h * 0.35f), y0 = r.y + (r.h - barH) * 0.5f;
  painter.quad(r.x, y0, r.x + r.w, y0 + barH, {c.r * 0.4f, c.g * 0.4f, c.b * 0.4f, c.a});
  painter.quad(r.x, y0, r.x + r.w * v, y0 + barH, c);
  const float knob = std::max(8.f, r.h * 0.6f), kx = r.x + r.w * v;
  painter.quad(kx - knob * 0.5f, r.y, kx + knob * 0.5f, r.y + r.h,
               controlLook(painter, {0.95f, 0.95f, 0.95f, c.a}));
}

void Slider::set(float v, bool notify) {
  if (std::isnan(v)) return;
  // The ends may be given in reverse, but std::clamp needs lo <= hi.
  const float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  if (v == value_) return;
  value_ = v;
  if (notify) onValueChanged.invoke(value_);
}

void Slider::setMinValue(float v) {
  if (std::isnan(v)) return;
  min_ = v;
  set(value_, true);
}

void Slider::setMaxValue(float v) {
  if (std::isnan(v)) return;
  max_ = v;
  set(value_, true);
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero.
  if (max_ == min_) return 0;
  return std::clamp((value_ - min_) / (max_ - min_), 0.f, 1.f);
}

void Slider::setNormalizedValue(float t) {
  if (std::isnan(t)) return;
  // On a range of 10 to 20, t = 0.25 sets 12.5.
  setValue(min_ + (max_ - min_) * std::clamp(t, 0.f, 1.f));
}

void Slider::dragTo(const PointerEvent& e) {
  if (!interactable || rect.w <= 0) return;
  setNormalizedValue((e.canvasPosition.x - rect.x) / rect.w);
}

}  // namespace engine
