// Ticks per second of the CPU reference at 1,000, 5,000 and 10,000 nodes, on
// the test graphs written by bench/run.sh (QV_GRAPH_BENCH_DIR/graph-<n>.txt,
// the same files the browser benchmark uses).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine.h"

namespace {

// The header holds the node and link counts and one source-target pair per link follows. A missing
// file or bad header ends the process, while a list that stops short keeps the links read so far.
qv::graph::GraphLoad read_graph(int n) {
  qv::graph::GraphLoad load;
  const char* dir = std::getenv("QV_GRAPH_BENCH_DIR");
  std::string path = std::string(dir ? dir : ".") + "/graph-" + std::to_string(n) + ".txt";
  FILE* f = std::fopen(path.c_str(), "r");
  unsigned nodes = 0, links = 0;
  if (!f || std::fscanf(f, "%u %u", &nodes, &links) != 2) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(1);
  }
  load.degrees.assign(nodes, 0);
  for (unsigned i = 0; i < nodes; ++i) load.ids.push_back("fake-" + std::to_string(i));
  load.titles = load.ids;
  for (unsigned k = 0; k < links; ++k) {
    unsigned s, t;
    if (std::fscanf(f, "%u %u", &s, &t) != 2) break;
    load.pairs.push_back(s);
    load.pairs.push_back(t);
    // A link counts at both of its ends, so a self-link adds 2 to its node.
    load.degrees[s] += 1;
    load.degrees[t] += 1;
  }
  std::fclose(f);
  return load;
}

void BM_CpuReferenceTick(benchmark::State& state) {
  using namespace qv::graph;
  Engine engine(800, 600, constants_for(Layout::spring, 1), std::make_unique<CpuTicker>());
  engine.set_graph(read_graph(static_cast<int>(state.range(0))));
  // Loading stays outside the timed loop, and settle_ms is 0, so set_graph runs no ticks of its
  // own. tick_once does not test kAlphaMin, so iterations still tick after the layout has cooled.
  for (auto _ : state) engine.tick_once();
  state.counters["ticks_per_s"] =
      benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CpuReferenceTick)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
