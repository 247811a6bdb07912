/*
 * Checks text layout against a real font, and UTF-8 decoding on its own. One Font is loaded for
 * the whole suite and shared by the fixture's tests, which turn strings into glyph quads and judge
 * them by count, texture coordinates or enclosing box. If the font file is absent those tests
 * skip, while the decoding test still runs because it needs no font.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/Font.h"

using namespace engine;

namespace {

class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Leaving font_ null makes SetUp skip each test. A file that exists but does not load is
    // reported as a failure first.
    if (!std::filesystem::exists(Font::defaultPath())) return;
    std::string error;
    font_ = new Font;
    if (!font_->load(Font::defaultPath(), error)) {
      delete font_;
      font_ = nullptr;
      ADD_FAILURE() << error;
    }
  }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }
  void SetUp() override {
    if (!font_) GTEST_SKIP() << "no " << Font::defaultPath() << " (fonts-dejavu-core)";
  }
  std::vector<GlyphQuad> layout(std::string_view text, Rect r, float size, TextAlign a) {
    std::vector<GlyphQuad> q;
    font_->layout(text, r, size, a, q);
    return q;
  }
  // The extremes start inverted so that the first quad replaces them. With no quads the width
  // comes out negative, so callers need at least one.
  static Rect bounds(const std::vector<GlyphQuad>& q) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const GlyphQuad& g : q) {
      x0 = std::min(x0, g.x0);
      y0 = std::min(y0, g.y0);
      x1 = std::max(x1, g.x1);
      y1 = std::max(y1, g.y1);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
  static Font* font_;
};
Font* FontTest::font_ = nullptr;

TEST_F(FontTest, AlignsALineInItsRectangle) {
  const Rect r{100, 50, 400, 80};
  const float width = font_->measure("Score 120/3500", 30);
  ASSERT_GT(width, 100);
  ASSERT_LT(width, 400);
  const Rect left = bounds(layout("Score 120/3500", r, 30, TextAlign::Left));
  const Rect centre = bounds(layout("Score 120/3500", r, 30, TextAlign::Center));
  const Rect right = bounds(layout("Score 120/3500", r, 30, TextAlign::Right));
  // The targets come from the rectangle: left edge 100, right edge 100 + 400 = 500, middle 300,
  // and vertically 50 + 80 / 2 = 90. The tolerances are there because quads need not fill the
  // measured line exactly.
  EXPECT_NEAR(left.x, 100, 4);
  EXPECT_NEAR(right.x + right.w, 500, 4);
  EXPECT_NEAR(centre.x + centre.w * 0.5f, 300, 4);
  for (const Rect& b : {left, centre, right}) {
    EXPECT_NEAR(b.y + b.h * 0.5f, 90, 6) << "centred vertically";
    EXPECT_LT(b.h, 30 * 1.1f);
  }
  // Twice the size, twice as wide.
  EXPECT_NEAR(font_->measure("Score 120/3500", 60), 2 * width, 0.01f);
}

TEST_F(FontTest, BreaksAtNewLinesAndWrapsAtSpaces) {
  const Rect wide{0, 0, 1000, 300};
  const auto one = layout("Fire", wide, 24, TextAlign::Left);
  const auto two = layout("Fire\nFire", wide, 24, TextAlign::Left);
  // The newline itself yields no quad, so 4 letters become 8. The assertion also guards the index
  // below, where two[4] is the second line's first glyph.
  ASSERT_EQ(two.size(), 2 * one.size());
  // The second line sits one line height under the first.
  EXPECT_NEAR(two[one.size()].y0 - two[0].y0, font_->lineHeight(24), 0.01f);

  const std::string sentence = "hold the fire button to shoot what you aim at";
  const Rect narrow{10, 0, 150, 400};
  const auto wrapped = layout(sentence, narrow, 24, TextAlign::Left);
  const Rect b = bounds(wrapped);
  EXPECT_GE(b.x, 10 - 3);
  // The right edge is 10 + 150 = 160.
  EXPECT_LE(b.x + b.w, 160 + 1);
  EXPECT_GT(b.h, 3 * font_->lineHeight(24)) << "several lines";
  // Wrapping loses no letter.
  const size_t letters =
      std::count_if(sentence.begin(), sentence.end(), [](char c) { return c != ' '; });
  EXPECT_EQ(wrapped.size(), letters);
  // A word longer than the rectangle stays whole on its line.
  const auto longWord = layout("Supercalifragilistic", {0, 0, 40, 100}, 24, TextAlign::Left);
  EXPECT_EQ(longWord.size(), 20u);
  EXPECT_LT(bounds(longWord).h, font_->lineHeight(24));
}

TEST_F(FontTest, ShowsArrowsAndMarksMissingCharacters) {
  const Rect r{0, 0, 500, 100};
  // The key legend's arrows are in the atlas, each a glyph of its own.
  EXPECT_EQ(layout("\u2190\u2191\u2192\u2193", r, 24, TextAlign::Left).size(), 4u);
  // A character the atlas lacks (and a broken byte) is drawn as a question mark.
  const auto q = layout("?", r, 24, TextAlign::Left);
  const auto missing = layout("\u4E2D", r, 24, TextAlign::Left);
  const auto broken = layout("\xC3", r, 24, TextAlign::Left);
  ASSERT_EQ(q.size(), 1u);
  for (const auto& m : {missing, broken}) {
    ASSERT_EQ(m.size(), 1u);
    // Equal texture coordinates mean the same picture in the atlas, whatever character was asked
    // for.
    EXPECT_FLOAT_EQ(m[0].u0, q[0].u0);
    EXPECT_FLOAT_EQ(m[0].v1, q[0].v1);
  }
  EXPECT_TRUE(layout("", r, 24, TextAlign::Left).empty());
  EXPECT_TRUE(layout("x", r, 0, TextAlign::Left).empty());
}

TEST(Utf8Test, DecodesAndRejectsMalformedSequences) {
  struct Case {
    const char* bytes;
    std::vector<uint32_t> expect;
  };
  const Case cases[] = {
      {"Az", {'A', 'z'}},
      {"\xC3\xA9", {0xE9}},                     // é
      {"\xE2\x86\x92", {0x2192}},               // →
      {"\xF0\x9F\x98\x80", {0x1F600}},          // four bytes
      {"\xC3", {0xFFFD}},                       // cut short
      {"\xE2\x28\xA1", {0xFFFD, '(', 0xFFFD}},  // a bad continuation byte starts over
      {"\xC0\xAF", {0xFFFD}},                   // overlong '/'
      {"\xED\xA0\x80", {0xFFFD}},               // a surrogate
      {"\xFF", {0xFFFD}},
  };
  for (const Case& c : cases) {
    // The length is found by the terminating zero, so a case cannot hold a zero byte.
    const std::string_view s(c.bytes);
    std::vector<uint32_t> got;
    // decodeUtf8 moves i forward itself, so the loop has no step of its own and ends only if every
    // call consumes at least one byte, malformed input included.
    for (size_t i = 0; i < s.size();) got.push_back(decodeUtf8(s, i));
    EXPECT_EQ(got, c.expect) << c.bytes;
  }
}

}  // namespace
