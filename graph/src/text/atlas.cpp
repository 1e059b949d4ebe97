/*
 * Turns UTF-8 text into positioned glyph quads: bytes are decoded to code points, each is looked
 * up in the sorted glyph table, and a pen moves right by each glyph's advance. Measuring text runs
 * the same shaping, so a width always agrees with the quads.
 */
#include "atlas.h"

#include <algorithm>

namespace qv::graph {

std::vector<uint32_t> utf8_codepoints(std::string_view s) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A stray continuation byte or a sequence cut off by the end of the text costs one byte, and
    // decoding resumes at the next.
    if (extra < 0 || i + extra >= s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: for C3 A9, 0xC3 & 0x1F is 3, and appending 0x29
    // gives 0xE9.
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = s[i + k];
      if ((cc >> 6) != 2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

const atlas::GlyphInfo& glyph_for(uint32_t cp) {
  auto find = [](uint32_t c) -> const atlas::GlyphInfo* {
    const atlas::GlyphInfo* end = atlas::kGlyphs + atlas::kGlyphCount;
    // The binary search needs kGlyphs in ascending code point order.
    const atlas::GlyphInfo* it =
        std::lower_bound(atlas::kGlyphs, end, c,
                         [](const atlas::GlyphInfo& g, uint32_t v) { return g.codepoint < v; });
    return it != end && it->codepoint == c ? it : nullptr;
  };
  if (const auto* g = find(cp)) return *g;
  if (const auto* g = find(0xFFFD)) return *g;
  return *find('?');
}

ShapedText shape_text(std::string_view text, float size) {
  ShapedText out;
  const float k = size / atlas::kPixelSize;
  float pen = 0;
  for (uint32_t cp : utf8_codepoints(text)) {
    if (cp < 32) cp = ' ';
    const atlas::GlyphInfo& g = glyph_for(cp);
    // A glyph of zero size adds no quad but still moves the pen.
    if (g.w > 0 && g.h > 0) {
      out.quads.push_back({pen + g.left * k, (atlas::kAscender - g.top) * k, g.w * k, g.h * k,
                           float(g.x) / atlas::kWidth, float(g.y) / atlas::kHeight,
                           float(g.x + g.w) / atlas::kWidth, float(g.y + g.h) / atlas::kHeight});
    }
    pen += g.advance * k;
  }
  out.width = pen;
  return out;
}

float text_width(std::string_view text, float size) { return shape_text(text, size).width; }

}  // namespace qv::graph
