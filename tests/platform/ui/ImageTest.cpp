/*
 * Verifies an image's fill amount, the polygon its fill settings produce, and its alpha. The
 * polygon tests measure area and bounds instead of comparing vertices, so the order and number of
 * points may change freely. Fill settings are plain fields read when fillPolygon is called,
 * whereas amount and alpha go through setters that keep them within 0 to 1.
 */
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/Engine.h"

using engine::Engine;
using engine::Image;
using engine::Rect;
using engine::Vec2;
using FM = engine::Image::FillMethod;

namespace {

// Shoelace formula: sums the cross product of each point with the next, wrapping from last to
// first. The absolute value makes winding irrelevant. For (0,0), (2,0), (2,1) the terms are 0, 2
// and 0, giving an area of 1. An empty polygon skips the loop and yields 0.
float area(const std::vector<Vec2>& poly) {
  float a = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return std::fabs(a) * 0.5f;
}

// Allows a thousandth of a unit for rounding. An empty polygon passes, so the area check beside it
// has to catch a missing shape.
bool inside(const std::vector<Vec2>& poly, Rect r) {
  for (Vec2 p : poly)
    if (p.x < r.x - 1e-3f || p.x > r.x + r.w + 1e-3f || p.y < r.y - 1e-3f ||
        p.y > r.y + r.h + 1e-3f)
      return false;
  return true;
}

TEST(UiImageTest, FillAmountStaysWithinZeroToOne) {
  Engine eng;
  Image& img = eng.createObject("lock").addComponent<Image>();
  EXPECT_FLOAT_EQ(img.fillAmount(), 1);
  struct Case {
    float set, expected;
  } cases[] = {{0.5f, 0.5f}, {-0.5f, 0}, {1.7f, 1}, {0.25f, 0.25f}, {NAN, 0.25f}};
  for (const Case& c : cases) {
    img.setFillAmount(c.set);
    EXPECT_FLOAT_EQ(img.fillAmount(), c.expected) << "set " << c.set;
  }
  img.setFillAmount(img.fillAmount() - 0.5f);  // lowering past empty stops at empty
  EXPECT_FLOAT_EQ(img.fillAmount(), 0);
}

TEST(UiImageTest, FillPolygonCoversTheFilledShare) {
  Engine eng;
  Image& img = eng.createObject("bar").addComponent<Image>();
  // A 100 by 100 square makes the expected area the amount times 10000. The offset from zero
  // exposes a polygon built without the rectangle's position.
  img.rect = {10, 20, 100, 100};
  struct Case {
    FM method;
    int origin;
    bool clockwise;
    float amount;
    // Radial amounts are multiples of an eighth because on a square each 45 degree sweep from an
    // edge's middle covers an equal triangle: 50 * 50 / 2 = 1250. At other angles area is not
    // proportional to the amount.
    float expectedArea;
  } cases[] = {
      {FM::None, 0, true, 0.2f, 10000},  // no fill method: the whole image
      {FM::Horizontal, Image::kLeft, true, 0.3f, 3000},
      {FM::Horizontal, Image::kRight, true, 0.3f, 3000},
      {FM::Vertical, Image::kBottom, true, 0.75f, 7500},
      {FM::Horizontal, Image::kLeft, true, 0, 0},
      {FM::Radial360, Image::kRadialBottom, true, 0.125f, 1250},
      {FM::Radial360, Image::kRadialBottom, true, 0.25f, 2500},
      {FM::Radial360, Image::kRadialTop, false, 0.5f, 5000},
      {FM::Radial360, Image::kRadialRight, true, 0.75f, 7500},
      {FM::Radial360, Image::kRadialLeft, false, 0.375f, 3750},
      {FM::Radial360, Image::kRadialBottom, true, 1, 10000},
      {FM::Radial360, Image::kRadialBottom, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(c.method) << " origin "
                                    << c.origin << " amount " << c.amount);
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    img.fillClockwise = c.clockwise;
    img.setFillAmount(c.amount);
    const auto poly = img.fillPolygon();
    EXPECT_NEAR(area(poly), c.expectedArea, 1.f);
    EXPECT_TRUE(inside(poly, img.rect));
  }
}

TEST(UiImageTest, FillStartsAtItsOrigin) {
  Engine eng;
  Image& img = eng.createObject("bar").addComponent<Image>();
  img.rect = {0, 0, 200, 100};
  img.setFillAmount(0.25f);
  img.fillMethod = FM::Horizontal;
  img.fillOrigin = Image::kRight;
  // A quarter of 200 is 50, so a fill from the right starts at x 150. The vertical case below
  // likewise starts at 100 - 25 = 75.
  for (Vec2 p : img.fillPolygon()) EXPECT_GE(p.x, 150 - 1e-3f);
  img.fillMethod = FM::Vertical;
  img.fillOrigin = Image::kBottom;  // canvas y grows downwards: bottom is the larger y
  for (Vec2 p : img.fillPolygon()) EXPECT_GE(p.y, 75 - 1e-3f);

  // A quarter sweep clockwise from the bottom covers the bottom-left quarter on screen.
  img.rect = {0, 0, 100, 100};
  img.fillMethod = FM::Radial360;
  img.fillOrigin = Image::kRadialBottom;
  img.fillClockwise = true;
  for (Vec2 p : img.fillPolygon()) {
    EXPECT_LE(p.x, 50 + 1e-3f);
    EXPECT_GE(p.y, 50 - 1e-3f);
  }
  img.fillClockwise = false;
  // Reversing the direction mirrors the sweep into the right half.
  for (Vec2 p : img.fillPolygon()) EXPECT_GE(p.x, 50 - 1e-3f);
}

TEST(UiImageTest, ColourAlphaIsKeptInRange) {
  Engine eng;
  auto& img = eng.createObject("fade").addComponent<Image>();
  img.color = {0.2f, 0.4f, 0.6f, 1};
  img.setAlpha(0.5f);
  // Setting alpha must leave red, green and blue as they were.
  EXPECT_EQ(img.color, (engine::Color{0.2f, 0.4f, 0.6f, 0.5f}));
  img.setAlpha(3);
  EXPECT_FLOAT_EQ(img.alpha(), 1);
  img.setAlpha(-1);
  EXPECT_FLOAT_EQ(img.alpha(), 0);
}

}  // namespace
