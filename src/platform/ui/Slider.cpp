#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Slider::set(float v, bool notify) {
  if (std::isnan(v)) return;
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
  if (max_ == min_) return 0;
  return std::clamp((value_ - min_) / (max_ - min_), 0.f, 1.f);
}

void Slider::setNormalizedValue(float t) {
  if (std::isnan(t)) return;
  setValue(min_ + (max_ - min_) * std::clamp(t, 0.f, 1.f));
}

void Slider::dragTo(const PointerEvent& e) {
  if (!interactable || rect.w <= 0) return;
  setNormalizedValue((e.canvasPosition.x - rect.x) / rect.w);
}

}  // namespace engine
