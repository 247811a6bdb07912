/*
 * Draws a small picture from filled discs, rings, quads and fans, picked by the shape. The pieces
 * are placed as fractions of half the rect's smaller side about its centre, so a picture scales
 * without being stretched. Canvas y grows downwards, so negative offsets point up, and where
 * pieces overlap the later one covers the earlier.
 */
#include "platform/ui/Icon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

// Sides of a disc and segments of a ring. Each spans 18 degrees, so the flat sides dip only about
// 1% inside the true circle.
constexpr int kRound = 20;

void disc(InterfacePainter& p, Vec2 c, float r, Color col) {
  std::array<Vec2, kRound> pts;
  for (int i = 0; i < kRound; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kRound;
    pts[static_cast<size_t>(i)] = {c.x + r * std::cos(a), c.y + r * std::sin(a)};
  }
  p.polygonFan(pts, col);
}

// A single fan would fill the hole, so the band between inner radius r0 and outer radius r1 is
// laid as separate quads. Neighbours compute their shared edge from the same index, which leaves
// no gap between them.
void ring(InterfacePainter& p, Vec2 c, float r0, float r1, Color col) {
  for (int i = 0; i < kRound; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kRound;
    const float b = 6.2831853f * static_cast<float>(i + 1) / kRound;
    const std::array<Vec2, 4> q{Vec2{c.x + r1 * std::cos(a), c.y + r1 * std::sin(a)},
                                Vec2{c.x + r1 * std::cos(b), c.y + r1 * std::sin(b)},
                                Vec2{c.x + r0 * std::cos(b), c.y + r0 * std::sin(b)},
                                Vec2{c.x + r0 * std::cos(a), c.y + r0 * std::sin(a)}};
    p.polygonFan(q, col);
  }
}

// Alpha is kept, so the shaded parts of a translucent icon are as translucent as the rest.
Color darker(Color c) {
  return {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a};
}

}  // namespace

void Icon::draw(InterfacePainter& p) const {
  const float s = std::min(rect.w, rect.h);
  const Vec2 c = rect.center();
  const float h = s * 0.5f;
  const Color col = color;
  switch (shape) {
    case Shape::Coin:
      // The darker disc must come first: the smaller face on top leaves it showing as a rim 0.22 h
      // wide.
      disc(p, c, h, darker(col));
      disc(p, c, h * 0.78f, col);
      p.quad(c.x - h * 0.12f, c.y - h * 0.45f, c.x + h * 0.12f, c.y + h * 0.45f, darker(col));
      break;
    case Shape::Heart:
      // The lobes' centres are 0.9 h apart with radii of 0.5 h, so they overlap in the middle; the
      // triangle adds the point below.
      disc(p, {c.x - h * 0.45f, c.y - h * 0.2f}, h * 0.5f, col);
      disc(p, {c.x + h * 0.45f, c.y - h * 0.2f}, h * 0.5f, col);
      p.polygonFan(std::array<Vec2, 3>{Vec2{c.x - h * 0.93f, c.y}, Vec2{c.x + h * 0.93f, c.y},
                                       Vec2{c.x, c.y + h * 0.9f}},
                   col);
      break;
    case Shape::Star: {
      std::array<Vec2, 11> pts;
      pts[0] = c;
      for (int i = 0; i < 10; ++i) {
        // Starts straight up and steps 36 degrees: even points are tips at h, odd ones the notches
        // at 0.42 h.
        const float a = -1.5707963f + 3.1415927f * static_cast<float>(i) / 5;
        const float r = i % 2 ? h * 0.42f : h;
        pts[static_cast<size_t>(i + 1)] = {c.x + r * std::cos(a), c.y + r * std::sin(a)};
      }
      // A fan from the centre over the ten points, closed back to the first.
      for (int i = 1; i <= 10; ++i)
        p.polygonFan(std::array<Vec2, 3>{c, pts[static_cast<size_t>(i)],
                                         pts[static_cast<size_t>(i % 10 + 1)]},
                     col);
      break;
    }
    case Shape::Target:
      ring(p, c, h * 0.72f, h, col);
      ring(p, c, h * 0.3f, h * 0.48f, col);
      // The four ticks run from the outer edge in to 0.55 h, crossing the outer ring and stopping
      // just short of the inner one, which ends at 0.48 h.
      p.quad(c.x - h * 0.08f, c.y - h, c.x + h * 0.08f, c.y - h * 0.55f, col);
      p.quad(c.x - h * 0.08f, c.y + h * 0.55f, c.x + h * 0.08f, c.y + h, col);
      p.quad(c.x - h, c.y - h * 0.08f, c.x - h * 0.55f, c.y + h * 0.08f, col);
      p.quad(c.x + h * 0.55f, c.y - h * 0.08f, c.x + h, c.y + h * 0.08f, col);
      break;
    case Shape::Bolt:
      // The upper arm. The lower arm is the same quad with every offset negated, and the band
      // drawn last joins the inner corners of both, so moving one of those corners means changing
      // all three.
      p.polygonFan(
          std::array<Vec2, 4>{Vec2{c.x + h * 0.2f, c.y - h}, Vec2{c.x + h * 0.15f, c.y - h * 0.1f},
                              Vec2{c.x - h * 0.55f, c.y + h * 0.05f},
                              Vec2{c.x - h * 0.1f, c.y - h}},
          col);
      p.polygonFan(
          std::array<Vec2, 4>{Vec2{c.x - h * 0.2f, c.y + h}, Vec2{c.x - h * 0.15f, c.y + h * 0.1f},
                              Vec2{c.x + h * 0.55f, c.y - h * 0.05f},
                              Vec2{c.x + h * 0.1f, c.y + h}},
          col);
      p.polygonFan(std::array<Vec2, 4>{Vec2{c.x - h * 0.55f, c.y + h * 0.05f},
                                       Vec2{c.x + h * 0.15f, c.y - h * 0.1f},
                                       Vec2{c.x + h * 0.55f, c.y - h * 0.05f},
                                       Vec2{c.x - h * 0.15f, c.y + h * 0.1f}},
                   col);
      break;
    case Shape::Shield:
      // The outline is convex, so one fan fills it.
      p.polygonFan(std::array<Vec2, 5>{Vec2{c.x - h * 0.8f, c.y - h * 0.8f},
                                       Vec2{c.x + h * 0.8f, c.y - h * 0.8f},
                                       Vec2{c.x + h * 0.7f, c.y + h * 0.1f}, Vec2{c.x, c.y + h},
                                       Vec2{c.x - h * 0.7f, c.y + h * 0.1f}},
                   col);
      break;
    case Shape::Padlock:
      // A whole ring, whose lower part disappears into the body of the same colour, leaving the
      // shackle's arch.
      ring(p, {c.x, c.y - h * 0.2f}, h * 0.32f, h * 0.52f, col);
      p.quad(c.x - h * 0.72f, c.y - h * 0.1f, c.x + h * 0.72f, c.y + h * 0.9f, col);
      // Darkened twice, to 0.36 of each channel, and drawn last, since the body would cover it.
      disc(p, {c.x, c.y + h * 0.35f}, h * 0.14f, darker(darker(col)));
      break;
  }
}

}  // namespace engine
