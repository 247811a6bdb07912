/*
 * Works out the visible part of a partly filled rectangle as a polygon and draws it as one fan in
 * the control's look. Straight fills give a smaller rectangle; a partial radial fill gives the
 * centre, then the outline points in the order the sweep meets them. When nothing is to be shown
 * the polygon is empty.
 */
#include "platform/ui/Image.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace engine {
namespace {

void pushRect(std::vector<Vec2>& out, float x, float y, float w, float h) {
  if (w <= 0 || h <= 0) return;
  out.push_back({x, y});
  out.push_back({x + w, y});
  out.push_back({x + w, y + h});
  out.push_back({x, y + h});
}

constexpr float kTau = 2 * std::numbers::pi_v<float>;
constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace

std::vector<Vec2> Image::fillPolygon() const {
  std::vector<Vec2> out;
  fillPolygon(out);
  return out;
}

void Image::fillPolygon(std::vector<Vec2>& out) const {
  out.clear();
  const Rect& r = rect;
  const float a = fillAmount_;
  switch (fillMethod) {
    case FillMethod::None:
      pushRect(out, r.x, r.y, r.w, r.h);
      return;
    case FillMethod::Horizontal:
      if (fillOrigin == kRight)
        pushRect(out, r.x + r.w * (1 - a), r.y, r.w * a, r.h);
      else
        pushRect(out, r.x, r.y, r.w * a, r.h);
      return;
    case FillMethod::Vertical:
      // Canvas y grows downwards, so a fill from the bottom moves the start: a quarter of height
      // 100 at y 0 covers 75 to 100.
      if (fillOrigin == kTop)
        pushRect(out, r.x, r.y, r.w, r.h * a);
      else
        pushRect(out, r.x, r.y + r.h * (1 - a), r.w, r.h * a);
      return;
    case FillMethod::Radial360:
      break;
  }
  if (a <= 0 || r.w <= 0 || r.h <= 0) return;
  if (a >= 1) {
    pushRect(out, r.x, r.y, r.w, r.h);
    return;
  }
  // Work with y up about the centre, angles in radians counter-clockwise from +x; convert back
  // to the canvas (y down) when emitting.
  const Vec2 c = r.center();
  const float hw = r.w * 0.5f, hh = r.h * 0.5f;
  // Origins 0 to 3 start at the bottom, right, top and left.
  static constexpr float kStart[4] = {-kTau / 4, 0, kTau / 4, kTau / 2};
  const float start = kStart[std::clamp(fillOrigin, 0, 3)];
  const float sign = fillClockwise ? -1.f : 1.f;  // clockwise on screen = decreasing angle
  const float sweep = a * kTau;
  auto edgePoint = [&](float ang) {
    const float cx = std::cos(ang), sy = std::sin(ang);
    // The nearer side ends the ray. For a 200 by 100 rect at 45 degrees the distances are 141 and
    // 71, so it meets the top edge 50 right of centre. A ray parallel to a side never meets it,
    // hence infinity.
    const float sx = std::fabs(cx) > 1e-9f ? hw / std::fabs(cx) : kInf;
    const float ss = std::fabs(sy) > 1e-9f ? hh / std::fabs(sy) : kInf;
    const float s = std::min(sx, ss);
    return Vec2{c.x + cx * s, c.y - sy * s};
  };
  // Offset of a direction from the start, measured along the sweep, in [0, tau).
  auto offset = [&](float ang) {
    float t = std::fmod(sign * (ang - start), kTau);
    if (t < 0) t += kTau;
    return t;
  };
  const float cornerAng = std::atan2(hh, hw);
  const float corners[4] = {cornerAng, kTau / 2 - cornerAng, kTau / 2 + cornerAng,
                            kTau - cornerAng};
  float picked[4];
  int n = 0;
  for (float ca : corners) {
    const float t = offset(ca);
    // Only corners the sweep passes count. On a square, half filled clockwise from the top, the
    // right-hand corners at 45 and 135 degrees are kept, and those at 225 and 315 are not.
    if (t > 1e-6f && t < sweep) picked[n++] = t;
  }
  // The corners were listed by angle; out of sweep order the outline would cross itself.
  for (int i = 1; i < n; ++i)  // at most four: a plain insertion sort
    for (int j = i; j > 0 && picked[j] < picked[j - 1]; --j) std::swap(picked[j], picked[j - 1]);
  out.push_back(c);
  out.push_back(edgePoint(start));
  for (int i = 0; i < n; ++i) out.push_back(edgePoint(start + sign * picked[i]));
  out.push_back(edgePoint(start + sign * sweep));
}

void Image::draw(InterfacePainter& painter) const {
  // Keeps its storage between draws; fillPolygon clears the old points first.
  thread_local std::vector<Vec2> polygon;
  fillPolygon(polygon);
  painter.polygonFan(polygon, controlLook(painter, color));
}

}  // namespace engine
