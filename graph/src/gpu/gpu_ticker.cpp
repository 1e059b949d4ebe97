/*
 * Keeps the simulation's state in GPU buffers and advances it by dispatching compute kernels.
 * load() must come first, since it creates the buffers and bind groups; place() and upload_dyn()
 * then change node data between ticks. A tick copies its result into a staging slot if one is
 * free, read_done() records the finished slot, and a later snapshot() writes it into the caller's
 * graph. Three counters decide whether a copy still counts: ring_gen_ for the staging ring,
 * load_gen_ for the graph and ticks_ for its age.
 */
#include "gpu_ticker.h"

#include <cstring>

namespace qv::graph {

namespace {
// The order must match enum Kernel, because the constructor pairs kKernelFiles[k] with
// pipelines_[k].
const char* const kKernelFiles[] = {
    "k01_link_forces",     "k02_repulsion",     "k03_center_reduce", "k04_center_apply",
    "k05_ball_bias",       "k06_collide_clear", "k07_collide_count", "k08_collide_scan",
    "k09_collide_scatter", "k10_collide_relax", "k11_integrate",
};

// Rounds up so that a partly filled last workgroup still runs: 0 gives 0, kWorkgroupSize gives 1
// and kWorkgroupSize + 1 gives 2.
uint32_t groups_for(uint32_t n) { return (n + kWorkgroupSize - 1) / kWorkgroupSize; }

gpu::BindEntry buf(uint32_t binding, uint32_t handle, uint32_t size = 0) {
  return {binding, 0, handle, 0, size};
}
}  // namespace

GpuTicker::GpuTicker() {
  for (int k = 0; k < kernel_count; ++k) {
    uint32_t shader = gpu::shader_from("sim_common", kKernelFiles[k]);
    pipelines_[k] = gpu::compute_pipeline_create(shader, "main", 4);
  }
  sim_ = gpu::buffer_create(sizeof(Sim), gpu::kUniform | gpu::kCopyDst);
}

// Leaves the released handles at 0, so a call before the first load() destroys nothing. The
// pipelines and sim_ stay, as they don't depend on the capacities.
void GpuTicker::release() {
  for (auto& per : groups_) {
    for (uint32_t& g : per) {
      if (g) gpu::bind_group_destroy(g);
      g = 0;
    }
  }
  for (uint32_t* b :
       {&pos_, &vel_[0], &vel_[1], &statics_, &dyn_, &links_, &adjacency_, &hash_, &blocks_}) {
    if (*b) gpu::buffer_destroy(*b);
    *b = 0;
  }
  for (Slot& s : ring_) {
    if (s.buffer) gpu::buffer_destroy(s.buffer);
    s = Slot{};
  }
  ++ring_gen_;
  latest_ = -1;
}

// Builds two groups per kernel, one for each value of cur_: v is the current velocity buffer, w
// the other. Only link_forces and collide_relax bind both, and those are the kernels after which
// tick() flips cur_.
void GpuTicker::make_bind_groups() {
  const uint32_t storage = gpu::kStorage | gpu::kCopyDst | gpu::kCopySrc;
  for (uint32_t c = 0; c < 2; ++c) {
    uint32_t v = vel_[c], w = vel_[1 - c];
    auto make = [&](Kernel k, std::initializer_list<gpu::BindEntry> entries) {
      groups_[k][c] = gpu::bind_group_create(pipelines_[k], entries.begin(),
                                             static_cast<uint32_t>(entries.size()));
    };
    make(link_forces,
         {buf(0, sim_), buf(1, pos_), buf(2, v), buf(3, w), buf(4, links_), buf(5, adjacency_)});
    make(repulsion, {buf(0, sim_), buf(1, pos_), buf(2, v), buf(3, statics_)});
    make(center_reduce, {buf(0, sim_), buf(1, pos_), buf(2, blocks_)});
    make(center_apply, {buf(0, sim_), buf(1, pos_), buf(2, blocks_)});
    make(ball_bias, {buf(0, sim_), buf(1, pos_), buf(2, v), buf(3, statics_)});
    make(collide_clear, {buf(0, sim_), buf(1, hash_)});
    make(collide_count, {buf(0, sim_), buf(1, pos_), buf(2, v), buf(3, hash_)});
    make(collide_scan, {buf(0, sim_), buf(1, hash_)});
    make(collide_scatter, {buf(0, sim_), buf(1, pos_), buf(2, v), buf(3, hash_)});
    make(collide_relax,
         {buf(0, sim_), buf(1, pos_), buf(2, v), buf(3, w), buf(4, statics_), buf(5, hash_)});
    make(integrate, {buf(0, sim_), buf(1, pos_), buf(2, v), buf(3, dyn_)});
  }
  (void)storage;
}

void GpuTicker::load(const Graph& graph, const Capacities& caps) {
  const uint32_t n = static_cast<uint32_t>(graph.nodes.size());
  // Buffers are sized by capacity, not by the graph's node count, so a graph with equal capacities
  // reuses them and their bind groups. A zero pos_ marks the first load.
  if (caps.nodes != caps_.nodes || caps.links != caps_.links || caps.hash_size != caps_.hash_size ||
      !pos_) {
    release();
    caps_ = caps;
    const uint32_t storage = gpu::kStorage | gpu::kCopyDst | gpu::kCopySrc;
    pos_ = gpu::buffer_create(caps.nodes * 16, storage);
    vel_[0] = gpu::buffer_create(caps.nodes * 16, storage);
    vel_[1] = gpu::buffer_create(caps.nodes * 16, storage);
    statics_ = gpu::buffer_create(caps.nodes * sizeof(NodeStatic), storage);
    dyn_ = gpu::buffer_create(caps.nodes * sizeof(NodeDyn), storage);
    links_ = gpu::buffer_create(caps.links * sizeof(LinkStatic), storage);
    // Room for one word per node plus one, then two per link: 1000 nodes and 2000 links take (1001
    // + 4000) * 4 = 20004 bytes.
    adjacency_ = gpu::buffer_create((caps.nodes + 1 + 2 * caps.links) * 4, storage);
    hash_ = gpu::buffer_create((3 * caps.hash_size + caps.nodes) * 4, storage);
    blocks_ = gpu::buffer_create(groups_for(caps.nodes) * 16, storage);
    for (uint32_t k = 0; k < ring_.size(); ++k) {
      ring_[k].buffer = gpu::buffer_create(caps.nodes * 32, gpu::kMapRead | gpu::kCopyDst);
      ring_[k].data.assign(caps.nodes * 2, Vec4{});
    }
    make_bind_groups();
  }
  std::vector<NodeStatic> statics;
  std::vector<LinkStatic> links;
  std::vector<uint32_t> adjacency;
  fill_static(graph, caps_, statics, links, adjacency);
  gpu::buffer_write(statics_, 0, statics.data(), n * sizeof(NodeStatic));
  if (!graph.links.empty()) {
    gpu::buffer_write(links_, 0, links.data(), graph.links.size() * sizeof(LinkStatic));
  }
  gpu::buffer_write(adjacency_, 0, adjacency.data(),
                    (n + 1 + static_cast<uint32_t>(graph.adjacency.links.size())) * 4);
  std::vector<Vec4> p(n), v(n);
  for (uint32_t i = 0; i < n; ++i) {
    const Node& node = graph.nodes[i];
    p[i] = {node.pos.x, node.pos.y, node.pos.z, 0};
    v[i] = {node.vel.x, node.vel.y, node.vel.z, 0};
  }
  // The velocities below go into vel_[0], so cur_ must point there whatever the last tick left.
  cur_ = 0;
  if (n) {
    gpu::buffer_write(pos_, 0, p.data(), n * 16);
    gpu::buffer_write(vel_[0], 0, v.data(), n * 16);
  }
  node_count_ = n;
  // Copies still in flight hold the previous graph; the new generation makes read_done() and
  // snapshot() drop them.
  ++load_gen_;
  placed_tick_.assign(n, 0);
  latest_ = -1;
  unsynced_ = false;
}

// Writes to the velocity buffer the next tick starts from. The mark ticks_ + 1 keeps older copies
// from undoing the move: placed after tick 5, the node is marked 6, so snapshot() skips it in a
// copy of tick 5 and accepts it from tick 6.
void GpuTicker::place(uint32_t index, Vec3 pos, Vec3 vel) {
  Vec4 p{pos.x, pos.y, pos.z, 0}, v{vel.x, vel.y, vel.z, 0};
  gpu::buffer_write(pos_, index * 16, &p, 16);
  gpu::buffer_write(vel_[cur_], index * 16, &v, 16);
  if (index < placed_tick_.size()) placed_tick_[index] = ticks_ + 1;
}

void GpuTicker::upload_dyn(const std::vector<NodeDyn>& dyn) {
  if (!dyn.empty()) {
    gpu::buffer_write(dyn_, 0, dyn.data(), static_cast<uint32_t>(dyn.size() * sizeof(NodeDyn)));
  }
}

void GpuTicker::tick(const Sim& sim) {
  gpu::buffer_write(sim_, 0, &sim, sizeof(Sim));
  const uint32_t n = sim.node_count;
  const uint32_t wg = groups_for(n);
  TickPlan plan = plan_tick(sim);
  // Opened even without nodes, because issue_copy(true) submits this encoder in every case.
  gpu::encoder_begin();
  gpu::compute_begin();
  if (n > 0) {
    if (plan.links) {
      gpu::dispatch(pipelines_[link_forces], groups_[link_forces][cur_], wg);
      // Later kernels must use the other buffer. Starting at 0 with links and collisions both
      // planned, repulsion through collide_relax use group 1 and integrate uses group 0; with only
      // one of the two planned, the next tick starts at 1.
      cur_ = 1 - cur_;
    }
    if (plan.repulsion) gpu::dispatch(pipelines_[repulsion], groups_[repulsion][cur_], wg);
    gpu::dispatch(pipelines_[center_reduce], groups_[center_reduce][cur_], wg);
    gpu::dispatch(pipelines_[center_apply], groups_[center_apply][cur_], 1);
    gpu::dispatch(pipelines_[ball_bias], groups_[ball_bias][cur_], wg);
    if (plan.collide) {
      // Sized by the hash table, not the nodes. The collide kernels pass their results on through
      // hash_, so they must stay in this order.
      gpu::dispatch(pipelines_[collide_clear], groups_[collide_clear][cur_],
                    groups_for(sim.hash_mask + 1));
      gpu::dispatch(pipelines_[collide_count], groups_[collide_count][cur_], wg);
      gpu::dispatch(pipelines_[collide_scan], groups_[collide_scan][cur_], 1);
      gpu::dispatch(pipelines_[collide_scatter], groups_[collide_scatter][cur_], wg);
      gpu::dispatch(pipelines_[collide_relax], groups_[collide_relax][cur_], wg);
      cur_ = 1 - cur_;
    }
    gpu::dispatch(pipelines_[integrate], groups_[integrate][cur_], wg);
  }
  gpu::compute_end();
  ++ticks_;
  unsynced_ = !issue_copy(true);
}

bool GpuTicker::issue_copy(bool in_tick) {
  Slot* slot = nullptr;
  uint32_t slot_index = 0;
  for (uint32_t k = 0; k < ring_.size(); ++k) {
    if (!ring_[k].busy) {
      slot = &ring_[k];
      slot_index = k;
      break;
    }
  }
  const uint32_t count = node_count_;
  // Within a tick the submit below must happen even with no free slot, or the tick's own
  // dispatches would not run. Outside one, there is nothing to submit without a copy.
  if (!in_tick && (!slot || count == 0)) return false;
  if (!in_tick) gpu::encoder_begin();
  if (slot && count > 0) {
    gpu::copy_buffer(pos_, 0, slot->buffer, 0, count * 16);
    // Velocities start at the capacity, not at count, so snapshot() finds them at caps_.nodes + i
    // for any graph size.
    gpu::copy_buffer(vel_[cur_], 0, slot->buffer, caps_.nodes * 16, count * 16);
  }
  gpu::submit();
  if (!slot || count == 0) return count == 0;
  slot->busy = true;
  // Kept apart from nodes, load_gen and tick, which change only once the read has succeeded.
  slot->pending_nodes = count;
  slot->pending_gen = load_gen_;
  slot->pending_tick = ticks_;
  // The low two bits of the tag are the slot, the rest the ring generation: generation 5 and slot
  // 2 give 22, which read_done() splits again.
  gpu::read_async(slot->buffer, 0, caps_.nodes * 32, slot->data.data(),
                  (ring_gen_ << 2) | slot_index);
  return true;
}

void GpuTicker::read_done(uint32_t tag, bool ok) {
  if ((tag >> 2) != ring_gen_ || (tag & 3) >= ring_.size()) return;
  tag &= 3;
  Slot& slot = ring_[tag];
  // Freed even after a failed read, or the slot would be lost to later copies.
  slot.busy = false;
  if (!ok) return;
  slot.nodes = slot.pending_nodes;
  slot.load_gen = slot.pending_gen;
  slot.tick = slot.pending_tick;
  if (slot.load_gen != load_gen_) return;
  // A finished copy replaces a waiting one only if it comes from a later tick.
  if (latest_ < 0 || slot.tick > latest_tick_) {
    latest_ = static_cast<int>(tag);
    latest_tick_ = slot.tick;
  }
}

// A frame submits a tick and a drawing: more than three frames in flight.
bool GpuTicker::behind() const { return gpu::pending() > 6; }

bool GpuTicker::snapshot(Graph& graph) {
  // The last ticks found every slot busy: copy their result now.
  if (unsynced_ && issue_copy(false)) unsynced_ = false;
  if (latest_ < 0) return false;
  Slot& slot = ring_[latest_];
  // Each finished copy is applied at most once; until another arrives, snapshot() returns false
  // and leaves the graph alone.
  latest_ = -1;
  if (slot.load_gen != load_gen_) return false;
  uint32_t n = std::min<uint32_t>(slot.nodes, static_cast<uint32_t>(graph.nodes.size()));
  for (uint32_t i = 0; i < n; ++i) {
    if (placed_tick_[i] > slot.tick) continue;  // moved after this copy was taken
    const Vec4& p = slot.data[i];
    const Vec4& v = slot.data[caps_.nodes + i];
    graph.nodes[i].pos = {p.x, p.y, p.z};
    graph.nodes[i].vel = {v.x, v.y, v.z};
  }
  return true;
}

}  // namespace qv::graph
