/*
 * Bakes a fixed set of characters from a TrueType file into one atlas and lays text out as
 * textured quads. load must succeed first; until then measure returns 0 and layout adds nothing.
 * Metrics are kept at kBakeSize and scaled by size / kBakeSize on use. layout has breakLines split
 * the text into lines_, a buffer shared by all calls on the font, and then walks those byte
 * ranges, decoding each character again to place its glyph.
 */
#include "platform/render/Font.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace engine {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// What the game writes: ASCII, Latin-1, and the arrows, bullets and marks of key legends and
// buttons.
std::vector<uint32_t> wantedCodepoints() {
  std::vector<uint32_t> cps;
  for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
  for (uint32_t c = 160; c < 256; ++c) cps.push_back(c);
  for (uint32_t c : {0x2022u, 0x2026u, 0x2013u, 0x2014u, 0x2190u, 0x2191u, 0x2192u, 0x2193u,
                     0x25B2u, 0x25B6u, 0x25BCu, 0x25C0u, 0x2713u, 0x2715u, 0x2605u, 0x2665u})
    cps.push_back(c);
  // glyph() finds code points by binary search, and load keeps this order.
  std::sort(cps.begin(), cps.end());
  return cps;
}

bool isSpace(uint32_t c) {
  return c == ' ' || c == '\t';
}

}  // namespace

// Needs i < s.size(). Every path moves i forward by at least one byte, so loops over a text end
// even on malformed input. The lead byte gives the count of continuation bytes, each adding six
// bits: E2 82 AC yields 0x20AC.
uint32_t decodeUtf8(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  uint32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    ++i;
    return kReplacement;
  }
  size_t k = i + 1;
  for (int n = 0; n < extra; ++n, ++k) {
    if (k >= s.size() || (byte(k) & 0xC0) != 0x80) {
      // Stops at the byte that broke the sequence so that it is decoded on its own next: C3 41
      // gives U+FFFD, then 'A'.
      i = k;
      return kReplacement;
    }
    cp = (cp << 6) | (byte(k) & 0x3F);
  }
  i = k;
  static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and values past the Unicode range. C0 80 decodes to 0,
  // below the 0x80 minimum for two bytes.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

const char* Font::defaultPath() {
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

bool Font::load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (data.empty() || stbtt_GetFontOffsetForIndex(data.data(), 0) < 0 ||
      !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    error = path + " is not a TrueType font";
    return false;
  }
  std::vector<uint32_t> cps = wantedCodepoints();
  std::vector<int> asInt(cps.begin(), cps.end());
  std::vector<stbtt_packedchar> packed(cps.size());
  // Grow the atlas until every glyph fits.
  for (int w = 512, h = 512; w <= 4096; w > h ? h *= 2 : w *= 2) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, pixels.data(), w, h, 0, 4, nullptr)) break;  // room for the mipmaps
    stbtt_pack_range range{};
    range.font_size = kBakeSize;
    range.array_of_unicode_codepoints = asInt.data();
    range.num_chars = static_cast<int>(asInt.size());
    range.chardata_for_range = packed.data();
    const int ok = stbtt_PackFontRanges(&pc, data.data(), 0, &range, 1);
    stbtt_PackEnd(&pc);
    // Some glyph found no room; the next size packs them all afresh into a new buffer.
    if (!ok) continue;
    atlas_ = std::move(pixels);
    atlasW_ = w;
    atlasH_ = h;
    break;
  }
  if (atlas_.empty()) {
    error = "the glyphs of " + path + " do not fit a 4096 x 4096 atlas";
    return false;
  }
  codepoints_.clear();
  glyphs_.clear();
  for (size_t k = 0; k < cps.size(); ++k) {
    const stbtt_packedchar& p = packed[k];
    // Code points the font lacks come out as its empty "missing" glyph; leave them to '?'.
    if (cps[k] != ' ' && stbtt_FindGlyphIndex(&info, static_cast<int>(cps[k])) == 0) continue;
    codepoints_.push_back(cps[k]);
    glyphs_.push_back({p.x0, p.y0, p.x1, p.y1, p.xoff, p.yoff, p.xadvance, p.xoff2, p.yoff2});
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  // This scale makes ascent minus descent equal kBakeSize, which is what lets a text size mean
  // that height.
  const float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
  ascent_ = ascent * scale;
  descent_ = descent * scale;
  lineGap_ = gap * scale;
  lines_.reserve(16);
  return true;
}

const Font::Glyph* Font::glyph(uint32_t cp) const {
  auto it = std::lower_bound(codepoints_.begin(), codepoints_.end(), cp);
  if (it != codepoints_.end() && *it == cp) return &glyphs_[it - codepoints_.begin()];
  // Falls back once; null comes back only when the font has no '?' either.
  if (cp != '?') return glyph('?');
  return nullptr;
}

float Font::advance(std::string_view s) const {
  float w = 0;
  for (size_t i = 0; i < s.size();) {
    const uint32_t cp = decodeUtf8(s, i);
    if (const Glyph* g = glyph(cp)) w += g->xadvance;
  }
  return w;
}

float Font::measure(std::string_view line, float size) const {
  return loaded() ? advance(line) * size / kBakeSize : 0;
}

float Font::lineHeight(float size) const {
  // descent_ is negative, so subtracting it adds the part below the baseline.
  return (ascent_ - descent_ + lineGap_) * size / kBakeSize;
}

// maxWidth is in kBakeSize units, and 0 turns wrapping off. With glyphs 10 wide and a maxWidth of
// 35, "aa bb" reaches 40 at the first b, so it goes back to the space and yields "aa" and "bb",
// each 20 wide.
void Font::breakLines(std::string_view text, float maxWidth) const {
  lines_.clear();
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    const size_t end = nl == std::string_view::npos ? text.size() : nl;
    // Greedy wrap of [start, end) at spaces.
    size_t lineBegin = start;
    while (true) {
      size_t lastFit = std::string_view::npos;  // end of the last word that fits
      size_t i = lineBegin;
      float width = 0, widthAtFit = 0;
      while (i < end) {
        size_t j = i;
        const uint32_t cp = decodeUtf8(text, j);
        // A space at the very start of a line is no break point, so a wrapped piece is never
        // empty.
        if (isSpace(cp) && i > lineBegin) {
          lastFit = i;
          widthAtFit = width;
        }
        const Glyph* g = glyph(cp);
        const float next = width + (g ? g->xadvance : 0);
        // Without an earlier break point the loop carries on, so a single word wider than the rect
        // runs over its edge instead of being cut.
        if (maxWidth > 0 && next > maxWidth && lastFit != std::string_view::npos) break;
        width = next;
        i = j;
      }
      if (i >= end) {
        lines_.push_back({lineBegin, end, width});
        break;
      }
      lines_.push_back({lineBegin, lastFit, widthAtFit});
      lineBegin = lastFit;
      while (lineBegin < end && (text[lineBegin] == ' ' || text[lineBegin] == '\t')) ++lineBegin;
      // Only spaces were left, so they do not make a line of their own.
      if (lineBegin >= end) break;
    }
    if (nl == std::string_view::npos) break;
    // A text ending in '\n' goes round once more and gets an empty last line, which counts towards
    // the block's height.
    start = nl + 1;
  }
}

void Font::layout(std::string_view text, const Rect& rect, float size, TextAlign align,
                  std::vector<GlyphQuad>& out) const {
  if (!loaded() || text.empty() || !(size > 0)) return;
  const float k = size / kBakeSize;
  // Brings the width into bake units: at size 48, k is 0.5 and a rect 100 wide allows 200.
  breakLines(text, rect.w > 0 ? rect.w / k : 0);
  const float lineH = lineHeight(size);
  // The gap under the last line is left out, or the block would sit too high.
  const float blockH = lineH * static_cast<float>(lines_.size()) - lineGap_ * k;
  float baseline = rect.y + (rect.h - blockH) * 0.5f + ascent_ * k;
  const float iw = 1.f / static_cast<float>(atlasW_), ih = 1.f / static_cast<float>(atlasH_);
  for (const Line& line : lines_) {
    const float w = line.width * k;
    float pen = rect.x;
    if (align == TextAlign::Center)
      pen = rect.x + (rect.w - w) * 0.5f;
    else if (align == TextAlign::Right)
      pen = rect.x + rect.w - w;
    for (size_t i = line.begin; i < line.end;) {
      const uint32_t cp = decodeUtf8(text, i);
      const Glyph* g = glyph(cp);
      // decodeUtf8 has already moved i, so skipping cannot stall the loop.
      if (!g) continue;
      // Glyphs with an empty box, such as the space, add no quad but still move the pen.
      if (g->x1 > g->x0 && g->y1 > g->y0) {
        out.push_back({pen + g->xoff * k, baseline + g->yoff * k, pen + g->xoff2 * k,
                       baseline + g->yoff2 * k, g->x0 * iw, g->y0 * ih, g->x1 * iw, g->y1 * ih});
      }
      pen += g->xadvance * k;
    }
    baseline += lineH;
  }
}

}  // namespace engine
