#pragma once
// Label selection: candidates inside the widened canvas, their opacity and
// priority, and greedy placement without overlap on a grid of cells.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "../../layout/camera.h"

namespace qv::graph {

struct LabelCandidate {
  uint32_t node = 0;
  float x = 0, y = 0;  // projected point
  float scale = 1;
  float alpha = 0;
  double priority = 0;
};

struct PlacedLabel {
  uint32_t node = 0;
  float x = 0, top = 0;  // centre x and the top of the text
  float width = 0;
  float alpha = 0;
  bool hovered = false;
};

struct LabelInput {
  const Camera* camera = nullptr;
  const std::vector<Node>* nodes = nullptr;
  const std::vector<Vec3>* drawn = nullptr;  // positions with the idle bob
  float focus = 0;
  std::optional<uint32_t> hovered;
  const std::vector<bool>* neighbour = nullptr;  // hovered node and its neighbours
  bool building = false;                         // apply the pop fade
};

// The opacity before hover and pop: 0 below zoom x scale 0.75.
float label_base_alpha(float zoom_scale);

// Candidates sorted by priority, highest first, ties in node order.
std::vector<LabelCandidate> label_candidates(const LabelInput& in);

// Greedy placement; width_of gives a node's label width in CSS pixels.
template <typename WidthOf>
std::vector<PlacedLabel> place_labels(const LabelInput& in,
                                      const std::vector<LabelCandidate>& candidates,
                                      uint32_t max_labels, float label_size, float cell,
                                      WidthOf width_of);

// The occupancy grid used for the overlap tests.
class LabelGrid {
 public:
  explicit LabelGrid(float cell) : cell_(cell) {}
  // Adds the rectangle unless it overlaps one already added.
  bool try_add(float x0, float y0, float x1, float y1);

 private:
  struct Rect {
    float x0, y0, x1, y1;
  };
  float cell_;
  std::vector<Rect> rects_;
  std::unordered_map<int64_t, std::vector<uint32_t>> cells_;  // cell key -> rects
};

template <typename WidthOf>
std::vector<PlacedLabel> place_labels(const LabelInput& in,
                                      const std::vector<LabelCandidate>& candidates,
                                      uint32_t max_labels, float label_size, float cell,
                                      WidthOf width_of) {
  std::vector<PlacedLabel> placed;
  LabelGrid grid(cell);
  uint32_t limit = max_labels < 1 ? 1 : max_labels;
  for (const LabelCandidate& c : candidates) {
    if (placed.size() >= limit) break;
    const Node& node = (*in.nodes)[c.node];
    float w = width_of(c.node);
    float r = node.radius * in.camera->zoom * c.scale;
    float top = c.y + (r > 2 ? r : 2) + 4;
    if (!grid.try_add(c.x - (w / 2 + 3), top - 2, c.x + (w / 2 + 3), top + label_size + 2)) {
      continue;
    }
    placed.push_back({c.node, c.x, top, w, c.alpha, in.hovered && *in.hovered == c.node});
  }
  return placed;
}

}  // namespace qv::graph
