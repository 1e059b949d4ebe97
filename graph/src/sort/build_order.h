#pragma once
// The order in which the build animation reveals nodes: by degree, highest
// first (ties keep node order), then a breadth-first walk from each node not
// yet visited, neighbours in adjacency order. Hubs come first and each
// component grows outward from its biggest hub.

#include <cstdint>
#include <vector>

#include "../build/graph_load.h"

namespace qv::graph {

std::vector<uint32_t> build_order(const Graph& graph);

}  // namespace qv::graph
