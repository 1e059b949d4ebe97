#pragma once
// Ticks on the GPU: the eleven compute kernels in one compute pass per tick,
// and a ring of staging buffers that copies positions and velocities back
// without ever waiting for them.

#include <array>
#include <cstdint>
#include <vector>

#include "../sim/ticker.h"
#include "gpu.h"

namespace qv::graph {

class GpuTicker final : public Ticker {
 public:
  GpuTicker();
  void load(const Graph& graph, const Capacities& capacities) override;
  void place(uint32_t index, Vec3 pos, Vec3 vel) override;
  void upload_dyn(const std::vector<NodeDyn>& dyn) override;
  void tick(const Sim& sim) override;
  bool snapshot(Graph& graph) override;
  bool behind() const override;
  double tick_cost_ms() const override { return gpu::submit_ms(); }

  // A staging read finished (the export qv_read_done).
  void read_done(uint32_t tag, bool ok);

  // Shared with the renderer.
  uint32_t positions() const { return pos_; }
  uint32_t statics() const { return statics_; }
  uint32_t dyn() const { return dyn_; }
  uint32_t links() const { return links_; }
  const Capacities& capacities() const { return caps_; }
  uint32_t node_count() const { return node_count_; }

 private:
  enum Kernel {
    link_forces,
    repulsion,
    center_reduce,
    center_apply,
    ball_bias,
    collide_clear,
    collide_count,
    collide_scan,
    collide_scatter,
    collide_relax,
    integrate,
    kernel_count
  };
  struct Slot {
    uint32_t buffer = 0;
    bool busy = false;
    uint32_t nodes = 0, load_gen = 0, tick = 0;  // of the finished copy in data
    uint32_t pending_nodes = 0, pending_gen = 0, pending_tick = 0;
    std::vector<Vec4> data;  // positions, then velocities
  };

  void release();
  void make_bind_groups();
  // Copies the positions and velocities into a free staging slot and maps
  // it; false when every slot is still busy.
  bool issue_copy(bool in_tick);

  uint32_t pipelines_[kernel_count] = {};
  uint32_t groups_[kernel_count][2] = {};  // by the current velocity buffer
  uint32_t sim_ = 0, pos_ = 0, vel_[2] = {}, statics_ = 0, dyn_ = 0, links_ = 0, adjacency_ = 0,
           hash_ = 0, blocks_ = 0;
  uint32_t cur_ = 0;
  Capacities caps_;
  uint32_t node_count_ = 0;
  uint32_t load_gen_ = 0, ticks_ = 0;
  bool unsynced_ = false;  // a tick ran whose result no staging copy holds yet
  std::vector<uint32_t> placed_tick_;
  std::array<Slot, 3> ring_;
  uint32_t ring_gen_ = 0;  // tags carry it, so reads of a released ring are ignored
  int latest_ = -1;        // the newest finished slot not yet applied
  uint32_t latest_tick_ = 0;
};

}  // namespace qv::graph
