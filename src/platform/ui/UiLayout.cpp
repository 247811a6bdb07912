/*
 * Maps canvas coordinates to screen pixels. Placement::of() works out a scale and offset for each
 * axis from its anchor, and PlacedPainter applies them to each shape before passing it on.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <vector>

namespace engine {

float interfaceScale(Vec2 s) {
  const float k = std::min(s.x / kCanvasWidth, s.y / kCanvasHeight);
  // A screen with a zero side would give scale 0, and toCanvas() divides by the scale.
  return k > 0 ? k : 1;
}

Anchor autoAnchor(float start, float length, float reference) {
  if (length >= 0.95f * reference) return Anchor::Stretch;
  // On a 1280 axis, a rect from 0 of length 200 is centred at 100, below 426.7, and so picks
  // Start.
  const float c = start + 0.5f * length;
  if (c < reference / 3) return Anchor::Start;
  if (c > 2 * reference / 3) return Anchor::End;
  return Anchor::Middle;
}

namespace {

void axis(Anchor a, float screen, float reference, float k, float& scale, float& offset) {
  if (a == Anchor::Stretch) {
    scale = screen / reference;
    offset = 0;
    return;
  }
  const float at = a == Anchor::Start ? 0.f : a == Anchor::End ? 1.f : 0.5f;
  scale = k;
  // On a 1600 x 720 screen k is 1 and 320 pixels are spare across: Start shifts by 0, Middle by
  // 160 and End by 320.
  offset = at * (screen - reference * k);
}

}  // namespace

Placement Placement::of(Anchor x, Anchor y, Vec2 screen) {
  Placement p;
  const float k = interfaceScale(screen);
  axis(x, screen.x, kCanvasWidth, k, p.scale.x, p.offset.x);
  axis(y, screen.y, kCanvasHeight, k, p.scale.y, p.offset.y);
  p.textScale = k;
  return p;
}

void PlacedPainter::quad(float x0, float y0, float x1, float y1, Color c) {
  const Vec2 a = p_.toScreen(Vec2{x0, y0}), b = p_.toScreen(Vec2{x1, y1});
  to_.quad(a.x, a.y, b.x, b.y, c);
}

void PlacedPainter::polygonFan(std::span<const Vec2> corners, Color c) {
  // Kept between calls to reuse its storage; each call clears it first.
  thread_local std::vector<Vec2> placed;
  placed.clear();
  for (const Vec2& v : corners) placed.push_back(p_.toScreen(v));
  to_.polygonFan(placed, c);
}

void PlacedPainter::text(std::string_view s, const Rect& r, float size, TextAlign align, Color c) {
  // Laid out at its size on the screen, so the glyphs are drawn at the pixels they cover.
  to_.text(s, p_.toScreen(r), size * p_.textScale, align, c);
}

}  // namespace engine
