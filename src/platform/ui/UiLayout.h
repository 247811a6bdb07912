#pragma once
// How the reference canvas lands on a real screen. The interface is scaled uniformly so that the
// whole 1280 x 720 reference fits (on wide screens that is the shorter side), and each widget
// holds on to a screen edge, the middle, or stretches: the spare room goes between the edges, so
// nothing is squashed or cut at 4:3, 21:9 or a square window.
#include <cstdint>

#include "platform/core/InterfacePainter.h"
#include "platform/core/Math.h"
#include "platform/core/Rect.h"

namespace engine {

enum class Anchor : uint8_t {
  Auto,     // from the widget's parent widget, else from where its rect sits
  Start,    // left or top edge
  Middle,   // the middle of the screen
  End,      // right or bottom edge
  Stretch,  // the reference stretched over the screen on that axis (backdrops, world markers)
};

// Canvas units per screen pixel: min(width / 1280, height / 720).
float interfaceScale(Vec2 screenPx);

// The anchor a rect from `start` of `length` on an axis of `reference` units picks by itself:
// nearly all of it stretches, otherwise the third it is centred in.
Anchor autoAnchor(float start, float length, float reference);

// One widget's mapping from the reference canvas to screen pixels, per axis px = offset + x *
// scale.
struct Placement {
  Vec2 scale{1, 1};
  Vec2 offset;
  float textScale = 1;

  static Placement of(Anchor x, Anchor y, Vec2 screenPx);

  Vec2 toScreen(Vec2 canvas) const {
    return {offset.x + canvas.x * scale.x, offset.y + canvas.y * scale.y};
  }
  Vec2 toCanvas(Vec2 px) const {
    return {(px.x - offset.x) / scale.x, (px.y - offset.y) / scale.y};
  }
  Rect toScreen(const Rect& r) const {
    const Vec2 a = toScreen(Vec2{r.x, r.y});
    return {a.x, a.y, r.w * scale.x, r.h * scale.y};
  }
};

// A painter that places what a widget draws on the reference canvas onto the screen, through
// `to` (whose units are screen pixels).
class PlacedPainter final : public InterfacePainter {
 public:
  PlacedPainter(InterfacePainter& to, const Placement& p, const InterfaceDrawable& onTop)
      : to_(to), p_(p), onTop_(onTop) {}
  void quad(float x0, float y0, float x1, float y1, Color c) override;
  void polygonFan(std::span<const Vec2> corners, Color c) override;
  void text(std::string_view s, const Rect& r, float size, TextAlign align, Color c) override;
  Color controlTint(const GameObject& control, Color c, bool interactable) const override {
    return to_.controlTint(control, c, interactable);
  }
  // The widget's later drawing is placed too: `onTop` stands in for whatever asks.
  void later(const InterfaceDrawable&) override { to_.later(onTop_); }

 private:
  InterfacePainter& to_;
  Placement p_;
  const InterfaceDrawable& onTop_;
};

}  // namespace engine
