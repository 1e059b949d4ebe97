#pragma once
// Draws a frame with WebGPU: the floor grid, the depth-sorted scene, the
// glow pass and the labels; during a theme wipe every pass twice, each
// palette on its side of the edge.

#include <cstdint>

#include "../draw/scene.h"
#include "gpu_ticker.h"

namespace qv::graph {

class GpuRenderer final : public Renderer {
 public:
  explicit GpuRenderer(const GpuTicker& ticker);
  void resize(uint32_t pixel_width, uint32_t pixel_height) override;
  void draw(const FrameScene& scene) override;

 private:
  void ensure(uint32_t& buffer, uint32_t& capacity, uint32_t bytes);
  void rebind();

  const GpuTicker& ticker_;
  uint32_t scene_pipeline_ = 0, glow_pipeline_ = 0, label_pipeline_ = 0, grid_pipeline_ = 0;
  uint32_t views_[2] = {};
  uint32_t link_dyn_ = 0, link_dyn_cap_ = 0;
  uint32_t items_ = 0, items_cap_ = 0;
  uint32_t glyphs_ = 0, glyphs_cap_ = 0;
  uint32_t atlas_ = 0, sampler_ = 0;
  uint32_t scene_groups_[2] = {}, glow_groups_[2] = {}, label_groups_[2] = {}, grid_groups_[2] = {};
  uint32_t bound_positions_ = 0;
  uint32_t pixel_width_ = 0, pixel_height_ = 0;
  bool stale_ = true;
};

}  // namespace qv::graph
