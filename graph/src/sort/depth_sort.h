#pragma once
// Back-to-front ordering of the scene's items by a counting sort into a
// fixed number of depth bins; items of equal bin keep their order.

#include <cstdint>
#include <vector>

namespace qv::graph {

// depths: larger is farther. Returns item indices, farthest first.
std::vector<uint32_t> depth_sort(const std::vector<float>& depths, uint32_t buckets);

}  // namespace qv::graph
