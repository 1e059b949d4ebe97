/*
 * Advances the layout by one tick on the CPU. Forces gather in the velocities first; positions
 * change only in the centring step and in the final integration. s.cur names the current velocity
 * buffer, and kernels that read neighbours' velocities write the other one, after which cpu_tick()
 * flips it. The collision kernels share s.hash and depend on their order: clear, count, scan,
 * scatter, relax.
 */
#include "cpu_kernels.h"

#include <cmath>

namespace qv::graph {

namespace {
inline Vec4 add(Vec4 a, Vec4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 0}; }
inline Vec4 sub(Vec4 a, Vec4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0}; }
inline Vec4 mul(Vec4 a, float k) { return {a.x * k, a.y * k, a.z * k, 0}; }
inline float dot3(Vec4 a, Vec4 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float length3(Vec4 a) { return std::sqrt(dot3(a, a)); }
inline Vec4 xyz(Vec4 a) { return {a.x, a.y, a.z, 0}; }
inline int32_t cell_of(float v, float cell) { return static_cast<int32_t>(std::floor(v / cell)); }
}  // namespace

TickPlan plan_tick(const Sim& sim) {
  // Repulsion and collision need a pair; centring, the ball pull and integration run regardless.
  return {sim.link_count > 0, sim.node_count >= 2, sim.node_count >= 2};
}

void link_forces(const Sim& sim, SimState& s, uint32_t src, uint32_t dst) {
  const std::vector<Vec4>& vin = s.vel[src];
  std::vector<Vec4>& vout = s.vel[dst];
  for (uint32_t i = 0; i < sim.node_count; ++i) {
    Vec4 v = vin[i];
    for (uint32_t k = s.adjacency[i]; k < s.adjacency[i + 1]; ++k) {
      // Link indices follow the node_count + 1 offsets: with 3 nodes they begin at entry 4.
      uint32_t li = s.adjacency[sim.node_count + 1 + k];
      const LinkStatic& link = s.links[li];
      if (link.source == link.to || link.source >= sim.node_count || link.to >= sim.node_count) {
        continue;
      }
      // Works on predicted positions, each end moved by its velocity in vin. As vin is not written
      // here, the result does not depend on the order of nodes.
      Vec4 d = sub(add(s.pos[link.to], vin[link.to]), add(s.pos[link.source], vin[link.source]));
      float l = length3(d);
      if (l == 0) {
        d = jiggle(li, kSaltLink);
        l = length3(d);
      }
      // A spring toward the rest length: l = 150, distance 100, alpha 1 and strength 1 give k2 =
      // 1/3, a correction of 50 that the bias splits between the ends. Each visit changes node i
      // alone, so the other end gets its share when its own list is walked.
      float k2 = (l - link.distance) / l * sim.alpha * link.strength;
      if (i == link.source) v = add(v, mul(d, k2 * (1 - link.bias)));
      if (i == link.to) v = sub(v, mul(d, k2 * link.bias));
    }
    vout[i] = {v.x, v.y, v.z, 0};
  }
}

void repulsion(const Sim& sim, SimState& s, uint32_t vi) {
  std::vector<Vec4>& vel = s.vel[vi];
  const float rmin = sim.radius_min > 0 ? sim.radius_min : 1;
  for (uint32_t i = 0; i < sim.node_count; ++i) {
    Vec4 p = s.pos[i];
    float mi = s.statics[i].radius / rmin;
    // Squared, so a node twice the smallest radius weighs 4; used in layout mode 1 only.
    mi *= mi;
    Vec4 acc;
    for (uint32_t j = 0; j < sim.node_count; ++j) {
      if (j == i) continue;
      Vec4 d = sub(s.pos[j], p);
      float l2 = dot3(d, d);
      if (l2 >= sim.charge_max2) continue;
      if (l2 == 0) {
        d = pair_jiggle(i, j);
        l2 = dot3(d, d);
      }
      // Softens close pairs with a geometric mean: charge_min2 = 1 and l2 = 0.01 give a divisor of
      // 0.1 in place of 0.01.
      if (l2 < sim.charge_min2) l2 = std::sqrt(sim.charge_min2 * l2);
      float w = 1;
      if (sim.layout_mode == 1) {
        float mj = s.statics[j].radius / rmin;
        w = mi * (mj * mj);
      }
      // d points from i to j, so a negative charge_strength pushes i away. Dividing by the squared
      // length makes the push fall off as 1 / distance.
      acc = add(acc, mul(d, sim.charge_strength * sim.alpha * w / l2));
    }
    vel[i] = add(vel[i], acc);
  }
}

// Tree sums over workgroups of 256, in the same pairing as the kernels.
namespace {
// Folds the upper half onto the lower until the total is in values[0]: strides 128, 64, down to 1.
// It overwrites its input. The pairing matters because float addition rounds differently in
// another order.
Vec4 tree_sum(Vec4* values) {
  for (uint32_t stride = kWorkgroupSize / 2; stride > 0; stride >>= 1) {
    for (uint32_t t = 0; t < stride; ++t) values[t] = add(values[t], values[t + stride]);
  }
  return values[0];
}
}  // namespace

void center_reduce(const Sim& sim, SimState& s) {
  // Rounds up: 300 nodes make 2 groups, and the unused places of the last are filled with zeros.
  uint32_t groups = (sim.node_count + kWorkgroupSize - 1) / kWorkgroupSize;
  s.blocks.assign(groups, Vec4{});
  Vec4 shared[kWorkgroupSize];
  for (uint32_t g = 0; g < groups; ++g) {
    for (uint32_t t = 0; t < kWorkgroupSize; ++t) {
      uint32_t i = g * kWorkgroupSize + t;
      shared[t] = i < sim.node_count ? xyz(s.pos[i]) : Vec4{};
    }
    s.blocks[g] = tree_sum(shared);
  }
}

void center_apply(const Sim& sim, SimState& s) {
  // Without this, the mean would divide by zero.
  if (sim.node_count == 0) return;
  uint32_t groups = (sim.node_count + kWorkgroupSize - 1) / kWorkgroupSize;
  Vec4 shared[kWorkgroupSize];
  for (uint32_t t = 0; t < kWorkgroupSize; ++t) {
    Vec4 sum;
    // Slot t takes every 256th block, so any number of groups folds into one array for the last
    // tree sum.
    for (uint32_t b = t; b < groups; b += kWorkgroupSize) sum = add(sum, s.blocks[b]);
    shared[t] = sum;
  }
  Vec4 mean = mul(tree_sum(shared), 1.0f / static_cast<float>(sim.node_count));
  for (uint32_t i = 0; i < sim.node_count; ++i) s.pos[i] = sub(s.pos[i], mean);
}

void ball_bias(const Sim& sim, SimState& s, uint32_t vi) {
  std::vector<Vec4>& vel = s.vel[vi];
  for (uint32_t i = 0; i < sim.node_count; ++i) {
    Vec4 p = s.pos[i];
    float r = length3(p);
    if (sim.layout_mode == 2) {
      float t = (s.statics[i].radius - sim.radius_min) /
                std::fmax(sim.radius_max - sim.radius_min, 0.001f);
      t = std::fmin(std::fmax(t, 0.0f), 1.0f);
      // Big nodes are drawn to the middle and small ones to the rim: t = 1 gives shell 0, t = 0.25
      // half the ball radius, t = 0 all of it.
      float shell = sim.ball_radius * (1 - std::sqrt(t));
      vel[i] =
          sub(vel[i], mul(p, (r - shell) / std::fmax(r, 0.001f) * sim.ball_strength * sim.alpha));
    } else if (r > sim.ball_radius) {
      // Other modes pull back only what lies outside: r = 120 with a ball of 100 gives a pull of
      // 20 at strength 1 and alpha 1.
      vel[i] = sub(vel[i], mul(p, (r - sim.ball_radius) / r * sim.ball_strength * sim.alpha));
    }
  }
}

uint32_t cell_hash(int32_t x, int32_t y, int32_t z, uint32_t mask) {
  // The casts make negative cells wrap in a defined way. Different cells may share a slot, which
  // is harmless because collide_relax() checks real distances.
  return ((static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u) ^
          (static_cast<uint32_t>(z) * 83492791u)) &
         mask;
}

namespace {
uint32_t hash_of(const Sim& sim, Vec4 q) {
  return cell_hash(cell_of(q.x, sim.collide_cell), cell_of(q.y, sim.collide_cell),
                   cell_of(q.z, sim.collide_cell), sim.hash_mask);
}
}  // namespace

void collide_count(const Sim& sim, SimState& s, uint32_t vi) {
  for (uint32_t i = 0; i < sim.node_count; ++i) {
    ++s.hash[hash_of(sim, add(s.pos[i], s.vel[vi][i]))];
  }
}

void collide_scan(const Sim& sim, SimState& s) {
  uint32_t size = sim.hash_mask + 1, running = 0;
  for (uint32_t c = 0; c < size; ++c) {
    // An exclusive running sum: counts 2, 0, 3 give starts 0, 2, 2.
    s.hash[size + c] = running;
    running += s.hash[c];
  }
}

void collide_scatter(const Sim& sim, SimState& s, uint32_t vi) {
  uint32_t size = sim.hash_mask + 1;
  for (uint32_t i = 0; i < sim.node_count; ++i) {
    uint32_t h = hash_of(sim, add(s.pos[i], s.vel[vi][i]));
    // Must hash the same positions as collide_count(), or a bucket would outgrow its counted
    // range. The cursor rises with each node, so the third node in a bucket that starts at 2 lands
    // in slot 4.
    uint32_t slot = s.hash[size + h] + s.hash[2 * size + h]++;
    s.hash[3 * size + slot] = i;
  }
}

void collide_relax(const Sim& sim, SimState& s, uint32_t src, uint32_t dst) {
  const std::vector<Vec4>& vin = s.vel[src];
  uint32_t size = sim.hash_mask + 1;
  for (uint32_t i = 0; i < sim.node_count; ++i) {
    Vec4 qi = add(s.pos[i], vin[i]);
    float ri = s.statics[i].radius + sim.collide_padding;
    float ri2 = ri * ri;
    int32_t cx = cell_of(qi.x, sim.collide_cell), cy = cell_of(qi.y, sim.collide_cell),
            cz = cell_of(qi.z, sim.collide_cell);
    // Several of the 27 cells can hash to one slot; visiting it twice would push the same pair
    // twice.
    uint32_t seen[27];
    uint32_t seen_count = 0;
    Vec4 v = vin[i];
    // One cell each way finds every overlap only while collide_cell is at least the largest sum of
    // two padded radii.
    for (int32_t dz = -1; dz <= 1; ++dz) {
      for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
          uint32_t h = cell_hash(cx + dx, cy + dy, cz + dz, sim.hash_mask);
          bool repeat = false;
          for (uint32_t k = 0; k < seen_count; ++k) repeat = repeat || seen[k] == h;
          if (repeat) continue;
          seen[seen_count++] = h;
          uint32_t start = s.hash[size + h], count = s.hash[h];
          for (uint32_t k = 0; k < count; ++k) {
            uint32_t j = s.hash[3 * size + start + k];
            if (j == i) continue;
            Vec4 qj = add(s.pos[j], vin[j]);
            float rj = s.statics[j].radius + sim.collide_padding;
            float rho = ri + rj;
            Vec4 d = sub(qi, qj);
            float l2 = dot3(d, d);
            if (l2 >= rho * rho) continue;
            if (l2 == 0) {
              d = pair_jiggle(i, j);
              l2 = dot3(d, d);
            }
            float l = std::sqrt(l2);
            float rj2 = rj * rj;
            // The smaller node yields more: padded radii of 1 and 3 move the first by 9/10 of the
            // overlap and the second by 1/10.
            v = add(v, mul(d, (rho - l) / l * (rj2 / (ri2 + rj2))));
          }
        }
      }
    }
    s.vel[dst][i] = {v.x, v.y, v.z, 0};
  }
}

void integrate(const Sim& sim, SimState& s, uint32_t vi) {
  std::vector<Vec4>& vel = s.vel[vi];
  for (uint32_t i = 0; i < sim.node_count; ++i) {
    const NodeDyn& dyn = s.dyn[i];
    if (dyn.pinned > 0.5f) {
      // Integration runs last, so this also cancels the shift that centring gave a pinned node.
      // The zeroed velocity keeps forces from building up while it is held.
      s.pos[i] = {dyn.fx, dyn.fy, dyn.fz, 0};
      vel[i] = {};
      continue;
    }
    // The factor is the share kept: 0.6 drops 40% of the speed each tick.
    Vec4 v = mul(vel[i], sim.velocity_decay);
    float speed = length3(v);
    if (sim.max_speed > 0 && speed > sim.max_speed) v = mul(v, sim.max_speed / speed);
    // Flat: no motion in depth, and depth shrinks to the plane.
    if (sim.flat > 0.5f) v.z = 0;
    Vec4 p = add(s.pos[i], v);
    if (sim.flat > 0.5f) p.z *= 0.8f;
    // The unit jiggle doubled spans [-1, 1), so depth moves by at most kick x ball_radius. It
    // comes after the flattening, which would otherwise shrink it.
    if (sim.kick > 0) p.z += jiggle_unit(i, 2, kSaltKick) * 2 * sim.kick * sim.ball_radius;
    s.pos[i] = p;
    vel[i] = v;
  }
}

void cpu_tick(const Sim& sim, SimState& s) {
  TickPlan plan = plan_tick(sim);
  if (plan.links) {
    link_forces(sim, s, s.cur, 1 - s.cur);
    s.cur = 1 - s.cur;
  }
  if (plan.repulsion) repulsion(sim, s, s.cur);
  center_reduce(sim, s);
  center_apply(sim, s);
  ball_bias(sim, s, s.cur);
  if (plan.collide) {
    // Clears counts, starts and cursors. Old ids may stay, because only counted ranges are read.
    std::fill(s.hash.begin(), s.hash.begin() + 3 * (sim.hash_mask + 1), 0u);
    collide_count(sim, s, s.cur);
    collide_scan(sim, s);
    collide_scatter(sim, s, s.cur);
    collide_relax(sim, s, s.cur, 1 - s.cur);
    s.cur = 1 - s.cur;
  }
  integrate(sim, s, s.cur);
}

}  // namespace qv::graph
