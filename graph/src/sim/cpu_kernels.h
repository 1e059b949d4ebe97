#pragma once
// The CPU reference of the eleven compute kernels. Each function follows its
// WGSL kernel's formulas and reads and writes the same arrays, so a tick here
// and a tick on the GPU agree to rounding. Kernels that read other nodes'
// velocities (link_forces, collide_relax) read one velocity buffer and write
// the other; the rest work in place on the current one.

#include <cstdint>
#include <vector>

#include "records.h"

namespace qv::graph {

struct SimState {
  std::vector<Vec4> pos;
  std::vector<Vec4> vel[2];
  uint32_t cur = 0;  // which of vel[] holds the current velocities
  std::vector<NodeStatic> statics;
  std::vector<NodeDyn> dyn;
  std::vector<LinkStatic> links;
  std::vector<uint32_t> adjacency;  // node_count + 1 offsets, then link indices
  std::vector<uint32_t> hash;       // counts, starts, cursors (hash_size each), ids
  std::vector<Vec4> blocks;         // per-workgroup position sums
  uint32_t hash_size = 0;
};

// Which kernels one tick runs, decided by the counts alone.
struct TickPlan {
  bool links = false, repulsion = false, collide = false;
};
TickPlan plan_tick(const Sim& sim);

void link_forces(const Sim& sim, SimState& s, uint32_t src, uint32_t dst);
void repulsion(const Sim& sim, SimState& s, uint32_t v);
void center_reduce(const Sim& sim, SimState& s);
void center_apply(const Sim& sim, SimState& s);
void ball_bias(const Sim& sim, SimState& s, uint32_t v);
void collide_count(const Sim& sim, SimState& s, uint32_t v);
void collide_scan(const Sim& sim, SimState& s);
void collide_scatter(const Sim& sim, SimState& s, uint32_t v);
void collide_relax(const Sim& sim, SimState& s, uint32_t src, uint32_t dst);
void integrate(const Sim& sim, SimState& s, uint32_t v);

// One tick in kernel order; flips s.cur where a kernel wrote the other buffer.
void cpu_tick(const Sim& sim, SimState& s);

// The hash cell of a predicted position (shared with the GPU's formula).
uint32_t cell_hash(int32_t x, int32_t y, int32_t z, uint32_t mask);

}  // namespace qv::graph
