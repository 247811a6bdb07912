#pragma once
#include <algorithm>
#include <vector>

#include "platform/ui/Widget.h"

namespace engine {

// A picture or a plain tinted rectangle. With a fill method only part of it is drawn, as bars
// and lock overlays need: `fillAmount` (kept in 0..1) of it, from `fillOrigin`.
class Image : public Widget {
 public:
  enum class FillMethod { None, Horizontal, Vertical, Radial360 };
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top,
  // 3 left (where the sweep starts).
  enum Origin { kLeft = 0, kRight = 1, kBottom = 0, kTop = 1 };
  enum RadialOrigin { kRadialBottom = 0, kRadialRight = 1, kRadialTop = 2, kRadialLeft = 3 };

  FillMethod fillMethod = FillMethod::None;
  int fillOrigin = 0;
  bool fillClockwise = true;  // radial sweep direction as seen on screen

  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float v) {
    if (v != v) return;  // NaN keeps the old fill rather than poisoning the draw
    fillAmount_ = std::clamp(v, 0.f, 1.f);
  }

  // The part of `rect` that is drawn, as a convex polygon in canvas units (screen order,
  // clockwise on screen for the rectangles). Empty when nothing shows.
  std::vector<Vec2> fillPolygon() const;
  void fillPolygon(std::vector<Vec2>& out) const;

  // The filled part, tinted as a control when the object carries one.
  void draw(InterfacePainter& painter) const override;

 private:
  float fillAmount_ = 1;
};

}  // namespace engine
