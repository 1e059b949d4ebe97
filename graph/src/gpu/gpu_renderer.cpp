/*
 * Turns a FrameScene into one submitted render pass. The node and link buffers belong to the
 * ticker and are only bound here; this class owns the views, the item list, the link state, the
 * glyphs and the atlas. draw() first grows its buffers, then rebinds if any handle changed, then
 * uploads, then draws, and that order matters because a grown buffer starts without the old
 * contents. resize() has to supply the pixel size, which sets the scissor and limits the wipe
 * edge.
 */
#include "gpu_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "../text/atlas.h"

namespace qv::graph {

namespace {
gpu::BindEntry whole(uint32_t binding, uint32_t buffer) { return {binding, 0, buffer, 0, 0}; }
}  // namespace

GpuRenderer::GpuRenderer(const GpuTicker& ticker) : ticker_(ticker) {
  scene_pipeline_ = gpu::render_pipeline_create(gpu::shader_from("draw_common", "scene"), 0);
  glow_pipeline_ = gpu::render_pipeline_create(gpu::shader_from("draw_common", "glow"), 0);
  label_pipeline_ = gpu::render_pipeline_create(gpu::shader_from("draw_common", "labels"), 0);
  grid_pipeline_ = gpu::render_pipeline_create(gpu::shader_from("draw_common", "grid"), 0);
  for (uint32_t& v : views_)
    v = gpu::buffer_create(sizeof(ViewUniform), gpu::kUniform | gpu::kCopyDst);
  atlas_ = gpu::texture_create_r8(atlas::kWidth, atlas::kHeight);
  gpu::texture_write_r8(atlas_, atlas::kPixels, atlas::kWidth, atlas::kHeight);
  sampler_ = gpu::sampler_create_linear();
  ensure(link_dyn_, link_dyn_cap_, 16 * 1024);
  ensure(items_, items_cap_, 4 * 4096);
  ensure(glyphs_, glyphs_cap_, sizeof(LabelGlyph) * 1024);
}

void GpuRenderer::resize(uint32_t pixel_width, uint32_t pixel_height) {
  pixel_width_ = pixel_width;
  pixel_height_ = pixel_height;
}

// Grows by doubling and never shrinks: 20000 bytes asked of a 16384-byte buffer give 32768. The
// floor of 256 also gets the doubling started from a capacity of 0. The old contents are not
// copied, so callers write the data afterwards, and stale_ makes draw() replace the bind groups
// that still name the destroyed buffer.
void GpuRenderer::ensure(uint32_t& buffer, uint32_t& capacity, uint32_t bytes) {
  if (buffer && capacity >= bytes) return;
  uint32_t size = std::max<uint32_t>(256, capacity);
  while (size < bytes) size *= 2;
  if (buffer) gpu::buffer_destroy(buffer);
  buffer = gpu::buffer_create(size, gpu::kStorage | gpu::kCopyDst);
  capacity = size;
  stale_ = true;
}

// Makes one set of groups per view: index 0 for the current palette, index 1 for the old one
// during a wipe. Both sets share every buffer except the view uniform.
void GpuRenderer::rebind() {
  for (int v = 0; v < 2; ++v) {
    for (uint32_t* g : {&scene_groups_[v], &glow_groups_[v], &label_groups_[v], &grid_groups_[v]}) {
      if (*g) gpu::bind_group_destroy(*g);
    }
    gpu::BindEntry scene[] = {
        whole(0, views_[v]),     whole(1, ticker_.positions()), whole(2, ticker_.statics()),
        whole(3, ticker_.dyn()), whole(4, ticker_.links()),     whole(5, link_dyn_),
        whole(6, items_)};
    scene_groups_[v] = gpu::bind_group_create(scene_pipeline_, scene, 7);
    glow_groups_[v] = gpu::bind_group_create(glow_pipeline_, scene, 7);
    gpu::BindEntry labels[] = {
        whole(0, views_[v]), whole(1, glyphs_), {2, 1, atlas_, 0, 0}, {3, 2, sampler_, 0, 0}};
    label_groups_[v] = gpu::bind_group_create(label_pipeline_, labels, 4);
    gpu::BindEntry grid[] = {whole(0, views_[v])};
    grid_groups_[v] = gpu::bind_group_create(grid_pipeline_, grid, 1);
  }
  bound_positions_ = ticker_.positions();
  stale_ = false;
}

void GpuRenderer::draw(const FrameScene& scene) {
  const uint32_t links = static_cast<uint32_t>(scene.link_dyn.size());
  const uint32_t items = static_cast<uint32_t>(scene.order.size() + scene.glow.size());
  // At least one element is reserved, so an empty scene still has buffers to bind.
  ensure(link_dyn_, link_dyn_cap_, std::max<uint32_t>(links, 1) * 16);
  ensure(items_, items_cap_, std::max<uint32_t>(items, 1) * 4);
  ensure(glyphs_, glyphs_cap_, std::max<uint32_t>(scene.glyphs.size(), 1) * sizeof(LabelGlyph));
  // The ticker recreates all its buffers together, so a changed positions handle stands for a
  // change in any of them.
  if (stale_ || bound_positions_ != ticker_.positions()) rebind();

  ViewUniform view = scene.view;
  // The order and glow indices share items_, glow last. With 300 ordered items and 40 glowing
  // ones, the glow indices start at byte 1200 and glow_offset is 300.
  view.glow_offset = static_cast<float>(scene.order.size());
  gpu::buffer_write(views_[0], 0, &view, sizeof(view));
  if (scene.wiping) {
    ViewUniform old = scene.old_view;
    old.glow_offset = view.glow_offset;
    gpu::buffer_write(views_[1], 0, &old, sizeof(old));
  }
  if (links) gpu::buffer_write(link_dyn_, 0, scene.link_dyn.data(), links * 16);
  if (!scene.order.empty()) {
    gpu::buffer_write(items_, 0, scene.order.data(), scene.order.size() * 4);
  }
  if (!scene.glow.empty()) {
    gpu::buffer_write(items_, scene.order.size() * 4, scene.glow.data(), scene.glow.size() * 4);
  }
  if (!scene.glyphs.empty()) {
    gpu::buffer_write(glyphs_, 0, scene.glyphs.data(), scene.glyphs.size() * sizeof(LabelGlyph));
  }

  gpu::encoder_begin();
  gpu::render_begin(0, 0, 0, 0);
  const float w = static_cast<float>(pixel_width_), h = static_cast<float>(pixel_height_);
  // The new palette left of the wipe's edge, the old one right of it.
  float edge = std::clamp(scene.view.wipe_edge * scene.view.dpr, 0.0f, w);
  // A NaN can pass through the clamp, so edges that are not finite are settled here: plus infinity
  // gives the full width, minus infinity and NaN give 0.
  if (!std::isfinite(scene.view.wipe_edge)) edge = scene.view.wipe_edge > 0 ? w : 0;
  struct Side {
    int view;
    float x0, x1;
  };
  std::vector<Side> sides;
  if (!scene.wiping) {
    sides.push_back({0, 0, w});
  } else {
    // Each side reaches one pixel past the edge, where the shaders blend
    // the two palettes over one device pixel.
    if (edge > 0) sides.push_back({0, 0, std::min(w, edge + 1)});
    if (edge < w) sides.push_back({1, std::max(0.0f, edge - 1), w});
  }
  for (const Side& side : sides) {
    gpu::scissor(side.x0, 0, side.x1 - side.x0, h);
    // All four pipelines blend over what is already there, so the call order decides what covers
    // what: grid, scene, glow, then labels on top.
    if (scene.grid) gpu::draw(grid_pipeline_, grid_groups_[side.view], 3, 1);
    if (!scene.order.empty()) {
      gpu::draw(scene_pipeline_, scene_groups_[side.view], 6,
                static_cast<uint32_t>(scene.order.size()));
    }
    if (!scene.glow.empty()) {
      gpu::draw(glow_pipeline_, glow_groups_[side.view], 6,
                static_cast<uint32_t>(scene.glow.size()));
    }
    if (!scene.glyphs.empty()) {
      gpu::draw(label_pipeline_, label_groups_[side.view], 6,
                static_cast<uint32_t>(scene.glyphs.size()));
    }
  }
  gpu::render_end();
  gpu::submit();
}

}  // namespace qv::graph
