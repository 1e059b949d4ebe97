#pragma once
// The label font's glyph atlas, generated at build time (tools/atlas_gen.cpp)
// and compiled in; text is shaped by advancing glyph by glyph.

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::graph {

namespace atlas {
struct GlyphInfo {
  uint32_t codepoint;
  int16_t x, y, w, h, left, top;
  float advance;
};
extern const int kPixelSize, kWidth, kHeight;
extern const float kAscender, kDescender;
extern const int kGlyphCount;
extern const GlyphInfo kGlyphs[];
extern const unsigned char kPixels[];
}  // namespace atlas

// Decodes UTF-8, replacing malformed bytes by U+FFFD.
std::vector<uint32_t> utf8_codepoints(std::string_view text);

// The glyph of a code point, or of U+FFFD (or '?') when the font lacks it.
const atlas::GlyphInfo& glyph_for(uint32_t codepoint);

// A positioned glyph quad, in CSS pixels relative to the text's top-left.
struct GlyphQuad {
  float x, y, w, h;
  float u0, v0, u1, v1;  // atlas coordinates 0..1
};

struct ShapedText {
  float width = 0;
  std::vector<GlyphQuad> quads;
};

// Shapes text at a font size in CSS pixels.
ShapedText shape_text(std::string_view text, float size);
float text_width(std::string_view text, float size);

}  // namespace qv::graph
