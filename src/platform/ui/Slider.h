#pragma once
#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace engine {

// A horizontal slider, minimum on the left. The value is kept within the range; every change
// (from code or from a drag) fires onValueChanged with the new value.
class Slider : public Selectable {
 public:
  Event<float> onValueChanged;
  bool wholeNumbers = false;

  float value() const { return value_; }
  void setValue(float v) { set(v, true); }
  void setValueWithoutNotify(float v) { set(v, false); }
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  // The value is pulled back into a changed range (and notified if it moves).
  void setMinValue(float v);
  void setMaxValue(float v);
  // 0 at the minimum, 1 at the maximum.
  float normalizedValue() const;
  void setNormalizedValue(float t);

  void pointerDown(const PointerEvent& e) override { dragTo(e); }
  void pointerDrag(const PointerEvent& e) override { dragTo(e); }

  // A bar filled up to the value, and a light knob there.
  void draw(InterfacePainter& painter) const override;

 private:
  void set(float v, bool notify);
  void dragTo(const PointerEvent& e);
  float min_ = 0, max_ = 1, value_ = 0;
};

}  // namespace engine
