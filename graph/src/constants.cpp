/*
 * Builds the constants of a layout preset and computes the two sizes that depend on the graph: a
 * node's radius and the ball's.
 */
#include "constants.h"

#include <algorithm>
#include <cmath>

namespace qv::graph {

std::optional<Layout> layout_named(std::string_view name) {
  if (name == "spring") return Layout::spring;
  if (name == "compact") return Layout::compact;
  if (name == "radial") return Layout::radial;
  if (name == "ball") return Layout::ball;
  return std::nullopt;
}

float Constants::node_radius(float degree) const {
  return radius_base + std::pow(degree + 1.0f, radius_exp) * radius_scale;
}

float Constants::ball_radius_for(double n) const {
  // With the default values the floor of 300 holds up to 15 nodes, while 1,000 nodes give 120 * 10
  // = 1200.
  return std::max(ball_min, static_cast<float>(ball_per_cbrt_n * std::cbrt(n)));
}

Constants constants_for(Layout layout, float node_scale) {
  Constants c;
  switch (layout) {
    case Layout::spring:
      break;
    case Layout::compact:
      c.layout_mode = 1;
      c.link_distance = 44;
      c.charge_damping = 0.4f;
      c.ball_per_cbrt_n = 90;
      break;
    case Layout::radial:
      c.layout_mode = 2;
      c.link_strength = 0.3f;
      c.charge_damping = 0.5f;
      c.ball_per_cbrt_n = 90;
      c.ball_min = 200;
      c.ball_strength = 0.3f;
      break;
    case Layout::ball:
      c.charge_damping = 0.55f;
      c.charge_distance_min = 1;
      c.ball_per_cbrt_n = 46;
      c.ball_min = 90;
      break;
  }
  // Set after the switch so that the node scale reaches every preset; at scale 1 a node of degree
  // 0 gets 3.5 + 1.7 = 5.2.
  c.radius_base = 3.5f * node_scale;
  c.radius_scale = 1.7f * node_scale;
  return c;
}

}  // namespace qv::graph
