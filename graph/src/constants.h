#pragma once
// The layout and view constants of the notes graph: one record per layout
// preset and node-size setting. Distances are world units (one CSS pixel at
// zoom 1), times milliseconds.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::graph {

enum class Layout : uint32_t { spring, compact, radial, ball };

std::optional<Layout> layout_named(std::string_view name);

struct Constants {
  // Per layout.
  uint32_t layout_mode = 0;
  float link_distance = 56;
  float link_strength = 0.7f;
  float charge_strength = -260;
  float charge_damping = 0.9f;
  float charge_distance_max = 900;
  float charge_distance_min = 30;
  float ball_per_cbrt_n = 120;
  float ball_min = 300;
  float ball_strength = 0.25f;
  float max_speed = 30;

  // Every layout.
  float collide_padding = 3;
  float velocity_decay = 0.6f;
  float radius_base = 3.5f;
  float radius_exp = 0.62f;
  float radius_scale = 1.7f;
  float zoom_min = 0.15f;
  float zoom_max = 6;
  float pitch_min = 0.08f;
  float pitch_max = 1.3f;
  float fit_fill = 0.92f;
  float fit_margin = 40;
  float fit_allowance = 8;
  float extent_ease = 0.08f;
  float orbit_speed = 0.0016f;
  float spin_decay = 0.94f;
  float zoom_ease = 0.82f;
  float hover_ease = 0.8f;
  float build_ms_base = 1500;
  float build_ms_scale = 2200;
  float build_step_max = 450;
  float fly_min_ms = 900;
  float fly_skip_ms = 700;
  float pop_ms = 520;
  float link_ms = 600;
  float scroll_speedup = 6;
  uint32_t depth_buckets = 512;
  uint32_t max_labels = 100;
  float label_size = 12;
  float label_cell = 64;
  float grid_gap = 30;
  float grid_cells_across_radius = 6;
  float grid_reach_cells = 6;
  float grid_level_fade = 0.8f;
  float grid_alpha = 0.28f;
  float grid_axis_alpha = 0.55f;
  uint32_t grid_max_levels = 8;
  float grid_stretch = 6;
  float grid_span_fill = 2;
  float bob_x = 1.2f;
  float bob_y = 2.2f;
  float bob_z = 1.2f;

  // r(d) = radius_base + (d + 1)^radius_exp * radius_scale.
  float node_radius(float degree) const;
  // R(n) = max(ball_min, ball_per_cbrt_n * cbrt(n)).
  float ball_radius_for(double n) const;
};

// The constants of a layout at a node scale (the node-size setting / 100).
Constants constants_for(Layout layout, float node_scale);

// Simulation schedule shared by every layout.
inline constexpr float kAlphaDecay = 0.022762775f;  // 1 - 0.001^(1/300)
inline constexpr float kAlphaMin = 0.001f;

}  // namespace qv::graph
