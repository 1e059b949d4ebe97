#pragma once
// Picking: the node under a screen point, through the camera's projection.

#include <cstdint>
#include <optional>
#include <vector>

#include "../layout/camera.h"

namespace qv::graph {

// The screen radius used for picking: max(zoom x scale x radius, 2) + 4.
float pick_radius(const Camera& camera, const Projected& p, float radius);

// Among the visible nodes whose disc contains (x, y), the nearest to the
// viewer; positions are the drawn ones (with the idle bob).
std::optional<uint32_t> pick(const Camera& camera, const std::vector<Node>& nodes,
                             const std::vector<Vec3>& drawn, float x, float y);

}  // namespace qv::graph
