#pragma once
// A font baked once into a one-channel glyph atlas (stb_truetype), and text laid out into glyph
// quads on the reference canvas. Sizes are in canvas units: the height from the highest ascender
// to the lowest descender.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Rect.h"
#include "platform/core/TextAlign.h"

namespace engine {

struct GlyphQuad {
  float x0, y0, x1, y1;  // canvas units, y down
  float u0, v0, u1, v1;  // atlas coordinates, 0..1
};

class Font {
 public:
  // The size glyphs are rasterised at; drawn larger or smaller they are scaled.
  static constexpr float kBakeSize = 96;  // sharp up to titles at 4K; mipmaps keep small text clean

  // The font the game's texts use (DejaVu Sans, from fonts-dejavu-core).
  static const char* defaultPath();

  // Reads and bakes a TrueType file. False, with `error` set, when it cannot.
  bool load(const std::string& path, std::string& error);
  bool loaded() const { return !atlas_.empty(); }

  const std::vector<uint8_t>& atlas() const { return atlas_; }
  int atlasWidth() const { return atlasW_; }
  int atlasHeight() const { return atlasH_; }

  // Width of one line of text at `size`.
  float measure(std::string_view line, float size) const;
  float lineHeight(float size) const;
  // Appends the quads of `text` laid out in `rect`: lines break at '\n' and wrap at spaces to
  // the rect's width; the block is centred vertically and each line aligned as asked. A
  // character the atlas lacks shows as '?'. Allocates nothing once warm.
  void layout(std::string_view text, const Rect& rect, float size, TextAlign align,
              std::vector<GlyphQuad>& out) const;

 private:
  struct Glyph {
    uint16_t x0, y0, x1, y1;
    float xoff, yoff, xadvance, xoff2, yoff2;
  };
  struct Line {
    size_t begin, end;  // bytes of the text
    float width;        // at kBakeSize
  };
  const Glyph* glyph(uint32_t codepoint) const;
  float advance(std::string_view s) const;  // at kBakeSize
  void breakLines(std::string_view text, float maxWidth) const;

  std::vector<uint8_t> atlas_;
  int atlasW_ = 0, atlasH_ = 0;
  std::vector<uint32_t> codepoints_;  // sorted; parallel to glyphs_
  std::vector<Glyph> glyphs_;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // at kBakeSize, descent negative
  mutable std::vector<Line> lines_;
};

// Next code point of UTF-8 text at `i` (moved past it); U+FFFD for a malformed sequence.
uint32_t decodeUtf8(std::string_view s, size_t& i);

}  // namespace engine
