// The CPU reference of the module's ticks, for the browser test.
//   qv-graph-reference <ticks> [layout [2d|3d]] < graph.txt > positions.json
// graph.txt: "n m" then m lines "source target" (node indices; ids are "fake-<i>").
// Prints {"positions": [x, y, z, ...]} after loading the graph (node scale 1,
// no fresh), applying the layout (default spring) and the mode (2d switches
// to the flat mode; 3d leaves the start as it is), then running <ticks> ticks
// with the engine's alpha schedule, as the worker does for the same messages
// followed by qv_debug_ticks.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine.h"

int main(int argc, char** argv) {
  using namespace qv::graph;
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s <ticks> [layout [2d|3d]] < graph.txt\n", argv[0]);
    return 2;
  }
  int ticks = std::atoi(argv[1]);
  std::optional<Layout> layout = layout_named(argc > 2 ? argv[2] : "spring");
  if (!layout) {
    std::fprintf(stderr, "unknown layout %s\n", argv[2]);
    return 2;
  }
  std::string mode = argc > 3 ? argv[3] : "";
  unsigned n = 0, m = 0;
  if (std::scanf("%u %u", &n, &m) != 2) return 1;
  GraphLoad load;
  load.degrees.assign(n, 0);
  for (unsigned i = 0; i < n; ++i) {
    load.ids.push_back("fake-" + std::to_string(i));
    load.titles.push_back("Fake note " + std::to_string(i + 1));
  }
  for (unsigned k = 0; k < m; ++k) {
    unsigned s = 0, t = 0;
    if (std::scanf("%u %u", &s, &t) != 2 || s >= n || t >= n) return 1;
    load.pairs.push_back(s);
    load.pairs.push_back(t);
    load.degrees[s] += 1;
    load.degrees[t] += 1;
  }
  Engine engine(800, 600, constants_for(Layout::spring, 1), std::make_unique<CpuTicker>());
  engine.set_graph(load);
  if (argc > 2) engine.set_constants(constants_for(*layout, 1));
  // "2d" switches to the flat mode; "3d" switches to 3D again, which kicks
  // the layout into depth for one tick.
  if (mode == "2d" || mode == "3d") engine.set_mode(mode == "2d");
  for (int i = 0; i < ticks; ++i) engine.tick_once();
  Graph graph = engine.graph();
  std::printf("{\"positions\":[");
  for (size_t i = 0; i < graph.nodes.size(); ++i) {
    const Node& node = graph.nodes[i];
    std::printf("%s%.6g,%.6g,%.6g", i ? "," : "", node.pos.x, node.pos.y, node.pos.z);
  }
  std::printf("]}\n");
  return 0;
}
