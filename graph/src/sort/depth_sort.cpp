/*
 * Counts the items of each bin, turns the counts into start offsets, then places the indices in
 * input order, which keeps the sort stable.
 */
#include "depth_sort.h"

#include <algorithm>

namespace qv::graph {

std::vector<uint32_t> depth_sort(const std::vector<float>& depths, uint32_t buckets) {
  std::vector<uint32_t> out(depths.size());
  if (depths.empty()) return out;
  auto [lo, hi] = std::minmax_element(depths.begin(), depths.end());
  float min = *lo, span = *hi - *lo;
  std::vector<uint32_t> bin(depths.size());
  std::vector<uint32_t> start(buckets + 1, 0);
  for (size_t i = 0; i < depths.size(); ++i) {
    // Farthest items go to bin 0.
    float t = span > 0 ? (*hi - depths[i]) / span : 0;
    // The nearest item has t = 1 and would land one past the end, so it is clamped to the last
    // bin.
    bin[i] = std::min(buckets - 1, static_cast<uint32_t>(t * buckets));
    ++start[bin[i] + 1];
  }
  // Bin counts 2, 1, 2 become starts 0, 2, 3.
  for (uint32_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
  (void)min;
  for (size_t i = 0; i < depths.size(); ++i) out[start[bin[i]]++] = static_cast<uint32_t>(i);
  return out;
}

}  // namespace qv::graph
