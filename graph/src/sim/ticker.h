#pragma once
// Where ticks run: the GPU (the module) or the CPU reference (native tests
// and tools). The engine drives either through this interface.

#include <memory>
#include <vector>

#include "../build/graph_load.h"
#include "cpu_kernels.h"

namespace qv::graph {

class Ticker {
 public:
  virtual ~Ticker() = default;
  // The graph changed (nodes, links, radii or order): upload static data and
  // the nodes' positions and velocities.
  virtual void load(const Graph& graph, const Capacities& capacities) = 0;
  // Moves one node (build animation reveals) without reloading.
  virtual void place(uint32_t index, Vec3 pos, Vec3 vel) = 0;
  // The per-frame records; the pin of each node lives here.
  virtual void upload_dyn(const std::vector<NodeDyn>& dyn) = 0;
  virtual void tick(const Sim& sim) = 0;
  // Copies the latest positions and velocities that reached the CPU into the
  // graph's nodes; returns whether anything new arrived.
  virtual bool snapshot(Graph& graph) = 0;
  // True while the device is more than a few frames behind: the engine then
  // skips frames instead of queueing work without bound.
  virtual bool behind() const { return false; }
  // What a tick costs on the device in ms when it runs asynchronously (the
  // settle budget counts it), 0 when ticks run synchronously, -1 unknown.
  virtual double tick_cost_ms() const { return 0; }
};

// Runs the CPU reference synchronously: snapshots are always current.
class CpuTicker final : public Ticker {
 public:
  void load(const Graph& graph, const Capacities& capacities) override;
  void place(uint32_t index, Vec3 pos, Vec3 vel) override;
  void upload_dyn(const std::vector<NodeDyn>& dyn) override;
  void tick(const Sim& sim) override;
  bool snapshot(Graph& graph) override;
  const SimState& state() const { return state_; }
  uint32_t ticks() const { return ticks_; }

 private:
  SimState state_;
  bool fresh_ = false;
  uint32_t ticks_ = 0;
};

// Fills the kernels' static arrays from the graph (shared by both tickers).
void fill_static(const Graph& graph, const Capacities& caps, std::vector<NodeStatic>& statics,
                 std::vector<LinkStatic>& links, std::vector<uint32_t>& adjacency);

}  // namespace qv::graph
