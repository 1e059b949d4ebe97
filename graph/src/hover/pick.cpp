/*
 * Hit-tests nodes in one linear pass: each visible node's drawn position is projected, its padded
 * disc is compared with the pointer by squared distance, and the best hit so far is kept.
 */
#include "pick.h"

#include <algorithm>

namespace qv::graph {

float pick_radius(const Camera& camera, const Projected& p, float radius) {
  // Tiny nodes stay easy to hit: zoom 0.1, scale 1 and radius 5 give max(0.5, 2) + 4 = 6 pixels.
  return std::max(camera.zoom * p.scale * radius, 2.0f) + 4;
}

std::optional<uint32_t> pick(const Camera& camera, const std::vector<Node>& nodes,
                             const std::vector<Vec3>& drawn, float x, float y) {
  std::optional<uint32_t> best;
  float best_depth = 0, best_d2 = 0;
  for (uint32_t i = 0; i < nodes.size(); ++i) {
    if (!nodes[i].visible) continue;
    Projected p = project(camera, drawn[i]);
    float r = pick_radius(camera, p, nodes[i].radius);
    float dx = x - p.x, dy = y - p.y, d2 = dx * dx + dy * dy;
    if (d2 > r * r) continue;
    // Nearest to the viewer wins; in 2D (equal depths) the nearest centre.
    if (!best || p.depth < best_depth - 1e-4f ||
        (std::abs(p.depth - best_depth) <= 1e-4f && d2 < best_d2)) {
      best = i;
      best_depth = p.depth;
      best_d2 = d2;
    }
  }
  return best;
}

}  // namespace qv::graph
