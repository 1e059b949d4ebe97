/*
 * Lists every node index once by walking the graph breadth-first from roots taken in falling
 * degree, with the output vector doubling as the walk's queue.
 */
#include "build_order.h"

#include <algorithm>
#include <numeric>

namespace qv::graph {

std::vector<uint32_t> build_order(const Graph& graph) {
  const uint32_t n = static_cast<uint32_t>(graph.nodes.size());
  std::vector<uint32_t> by_degree(n);
  std::iota(by_degree.begin(), by_degree.end(), 0u);
  std::stable_sort(by_degree.begin(), by_degree.end(), [&](uint32_t a, uint32_t b) {
    return graph.nodes[a].degree > graph.nodes[b].degree;
  });
  std::vector<uint32_t> order;
  order.reserve(n);
  std::vector<bool> seen(n, false);
  const Adjacency& adj = graph.adjacency;
  for (uint32_t root : by_degree) {
    if (seen[root]) continue;
    seen[root] = true;
    size_t head = order.size();
    order.push_back(root);
    // Entries from head on still wait for expansion; the loop ends when head catches up, which
    // completes this root's component.
    while (head < order.size()) {
      uint32_t i = order[head++];
      for (uint32_t k = adj.offsets[i]; k < adj.offsets[i + 1]; ++k) {
        const Link& l = graph.links[adj.links[k]];
        uint32_t other = l.source == i ? l.target : l.source;
        if (!seen[other]) {
          // Marking on push, not on expansion, keeps a node with two visited neighbours from being
          // listed twice.
          seen[other] = true;
          order.push_back(other);
        }
      }
    }
  }
  return order;
}

}  // namespace qv::graph
