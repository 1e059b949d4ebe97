#pragma once
// Small graphs and engines for the tests.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine.h"

namespace qv::graph::testing {

// A graph load with n nodes "n0".."n<n-1>" and the given index pairs; degrees
// count the links of each node.
inline GraphLoad load_of(uint32_t n, const std::vector<uint32_t>& pairs) {
  GraphLoad load;
  load.degrees.assign(n, 0);
  for (uint32_t i = 0; i < n; ++i) {
    load.ids.push_back("n" + std::to_string(i));
    load.titles.push_back("Note " + std::to_string(i));
  }
  for (size_t k = 0; k + 1 < pairs.size(); k += 2) {
    load.degrees[pairs[k]] += 1;
    load.degrees[pairs[k + 1]] += 1;
  }
  load.pairs = pairs;
  return load;
}

// A star: node 0 linked to every other node.
inline GraphLoad star(uint32_t n) {
  std::vector<uint32_t> pairs;
  for (uint32_t i = 1; i < n; ++i) {
    pairs.push_back(0);
    pairs.push_back(i);
  }
  return load_of(n, pairs);
}

inline std::unique_ptr<Engine> engine_for(const GraphLoad& load, Layout layout = Layout::spring,
                                          float width = 800, float height = 600) {
  auto engine = std::make_unique<Engine>(width, height, constants_for(layout, 1),
                                         std::make_unique<CpuTicker>());
  Effects effects;
  engine->set_effects(effects, false, true, false);  // calm: no bob, no orbit
  engine->set_graph(load);
  return engine;
}

inline float length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace qv::graph::testing
