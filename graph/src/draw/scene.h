#pragma once
// What one drawn frame needs beyond the GPU-resident positions: the view
// uniform, the per-frame node and link records, the back-to-front item
// order, the glow list and the label glyphs.

#include <cstdint>
#include <vector>

#include "../sim/records.h"

namespace qv::graph {

struct Effects {
  bool gradient_lines = true, animated_lines = true, node_highlights = true, glow_all_lines = false,
       floor_grid = true, labels = true, idle_motion = true, build_animation = true;
};

// Matches struct View in shaders/draw_common.wgsl.
struct ViewUniform {
  float width = 0, height = 0, dpr = 1, zoom = 1;
  float tx = 0, ty = 0, tz = 0, distance = 720;
  float cos_yaw = 1, sin_yaw = 0, cos_pitch = 1, sin_pitch = 0;
  float flat = 0, time = 0, focus = 0, lite = 0;
  float bob = 1, gradient = 1, highlights = 1, glow_all = 0;
  float animated = 1, grid_y = 0, grid_radius = 300, wipe_edge = 0;
  float hovered = -1, node_count = 0, link_count = 0, glow_offset = 0;
  // During a theme wipe: 1 draws left of the edge (new palette), -1 right of
  // it (old palette), 0 everywhere (no wipe).
  float wipe_side = 0, pad0 = 0, pad1 = 0, pad2 = 0;
  Vec4 palette[5];  // accent, mid, ink, muted, surface
};
static_assert(sizeof(ViewUniform) == 128 + 80);

// Per link, per frame: grow, hl, 1 when the target is the older end, 0.
struct LinkDyn {
  float grow = 1, hl = 0, target_older = 0, visible = 1;
};

// Items of the depth-sorted scene: a node index, or a link index with the
// high bit set.
inline constexpr uint32_t kLinkItem = 0x80000000u;

// A glyph quad of a label, in CSS pixels.
struct LabelGlyph {
  float x, y, w, h;
  float u0, v0, u1, v1;
  float alpha, hovered, pad0, pad1;
};
static_assert(sizeof(LabelGlyph) == 48);

struct FrameScene {
  ViewUniform view;
  ViewUniform old_view;  // the old palette during a theme wipe
  bool wiping = false;
  bool grid = false;
  std::vector<LinkDyn> link_dyn;
  std::vector<uint32_t> order;
  std::vector<uint32_t> glow;  // the hovered node and its links, as items
  std::vector<LabelGlyph> glyphs;
};

// Draws frames; the module's WebGPU renderer implements it.
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void resize(uint32_t pixel_width, uint32_t pixel_height) = 0;
  virtual void draw(const FrameScene& scene) = 0;
};

}  // namespace qv::graph
