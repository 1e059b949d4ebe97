/*
 * Picks the labels worth showing and keeps their rectangles apart. label_candidates() projects the
 * nodes, drops the faint and the far outside, and sorts the rest; placement then offers them in
 * that order to LabelGrid, where the first to claim a spot keeps it.
 */
#include "labels.h"

#include <algorithm>
#include <cmath>

namespace qv::graph {

float label_base_alpha(float zoom_scale) {
  // Opacity jumps from 0 to 0.625 at 0.75 and reaches 1 at 1.5.
  return zoom_scale < 0.75f ? 0 : std::min(1.0f, 0.5f * zoom_scale + 0.25f);
}

std::vector<LabelCandidate> label_candidates(const LabelInput& in) {
  std::vector<LabelCandidate> out;
  const Camera& cam = *in.camera;
  const std::vector<Node>& nodes = *in.nodes;
  for (uint32_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    if (!node.visible) continue;
    Projected p = project(cam, (*in.drawn)[i]);
    if (p.x < -60 || p.x > cam.width + 60 || p.y < -30 || p.y > cam.height + 30) continue;
    float v = label_base_alpha(cam.zoom * p.scale);
    float a = v * (1 - in.focus) + node.lit * in.focus;
    // During a build the label stays hidden until pop passes 0.5, then fades in up to 1.
    if (in.building) a *= std::max(0.0f, 2 * node.pop - 1);
    if (a < 0.02f) continue;
    // In 2D the scale is 1 for all nodes, so degree decides; in 3D a scale higher by 0.1 is worth
    // 100 links.
    double priority = node.degree + 1000.0 * p.scale;
    bool near = in.neighbour && in.hovered && (*in.neighbour)[i];
    if (near) priority += 100000;
    if (in.hovered && *in.hovered == i) priority += 1000000;
    out.push_back({i, p.x, p.y, p.scale, a, priority});
  }
  std::stable_sort(out.begin(), out.end(), [](const LabelCandidate& a, const LabelCandidate& b) {
    return a.priority > b.priority;
  });
  return out;
}

bool LabelGrid::try_add(float x0, float y0, float x1, float y1) {
  // The mask stops a negative cy from spilling its sign bits into the half that holds cx.
  auto key = [](int64_t cx, int64_t cy) { return (cx << 32) ^ (cy & 0xffffffff); };
  int64_t cx0 = static_cast<int64_t>(std::floor(x0 / cell_)),
          cx1 = static_cast<int64_t>(std::floor(x1 / cell_)),
          cy0 = static_cast<int64_t>(std::floor(y0 / cell_)),
          cy1 = static_cast<int64_t>(std::floor(y1 / cell_));
  for (int64_t cy = cy0; cy <= cy1; ++cy) {
    for (int64_t cx = cx0; cx <= cx1; ++cx) {
      auto it = cells_.find(key(cx, cy));
      if (it == cells_.end()) continue;
      for (uint32_t r : it->second) {
        const Rect& o = rects_[r];
        if (x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1) return false;
      }
    }
  }
  // Registered only after all cells have been tested, so a refused rectangle leaves no trace.
  uint32_t index = static_cast<uint32_t>(rects_.size());
  rects_.push_back({x0, y0, x1, y1});
  for (int64_t cy = cy0; cy <= cy1; ++cy) {
    for (int64_t cx = cx0; cx <= cx1; ++cx) cells_[key(cx, cy)].push_back(index);
  }
  return true;
}

}  // namespace qv::graph
