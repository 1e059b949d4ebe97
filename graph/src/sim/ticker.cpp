/*
 * Carries the layout between the graph and the arrays of the CPU kernels. load() must come first,
 * since it sizes everything by the capacities; place() and upload_dyn() then edit the state
 * between ticks. tick() marks the result as fresh, and snapshot() copies it back to the graph
 * once.
 */
#include "ticker.h"

namespace qv::graph {

void fill_static(const Graph& graph, const Capacities& caps, std::vector<NodeStatic>& statics,
                 std::vector<LinkStatic>& links, std::vector<uint32_t>& adjacency) {
  const uint32_t n = static_cast<uint32_t>(graph.nodes.size());
  statics.assign(caps.nodes, NodeStatic{});
  for (uint32_t i = 0; i < n; ++i) {
    statics[i].radius = graph.nodes[i].radius;
    statics[i].phase = graph.nodes[i].phase;
    statics[i].color = graph.nodes[i].color;
  }
  links.assign(caps.links, LinkStatic{});
  for (size_t k = 0; k < graph.links.size(); ++k) {
    const Link& l = graph.links[k];
    links[k] = {l.source, l.target, l.bias, l.distance, l.strength};
  }
  adjacency.assign(caps.nodes + 1 + 2 * caps.links, 0);
  // Without matching offsets the table stays zero, so each node has an empty link range and feels
  // no link force.
  if (graph.adjacency.offsets.size() != n + 1) return;
  for (uint32_t i = 0; i <= n; ++i) adjacency[i] = graph.adjacency.offsets[i];
  for (size_t k = 0; k < graph.adjacency.links.size(); ++k) {
    // Packed after the live node count, not the capacity, so sim.node_count must equal n for
    // link_forces() to find the entries.
    adjacency[n + 1 + k] = graph.adjacency.links[k];
  }
}

void CpuTicker::load(const Graph& graph, const Capacities& caps) {
  const uint32_t n = static_cast<uint32_t>(graph.nodes.size());
  fill_static(graph, caps, state_.statics, state_.links, state_.adjacency);
  state_.pos.assign(caps.nodes, Vec4{});
  state_.vel[0].assign(caps.nodes, Vec4{});
  state_.vel[1].assign(caps.nodes, Vec4{});
  state_.cur = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const Node& node = graph.nodes[i];
    state_.pos[i] = {node.pos.x, node.pos.y, node.pos.z, 0};
    state_.vel[0][i] = {node.vel.x, node.vel.y, node.vel.z, 0};
  }
  state_.dyn.assign(caps.nodes, NodeDyn{});
  state_.hash_size = caps.hash_size;
  // The kernels find these tables through hash_mask + 1, which therefore has to equal hash_size.
  state_.hash.assign(3 * caps.hash_size + caps.nodes, 0);
  fresh_ = false;
}

void CpuTicker::place(uint32_t i, Vec3 pos, Vec3 vel) {
  state_.pos[i] = {pos.x, pos.y, pos.z, 0};
  // Writes the current buffer, the one the next tick reads first. fresh_ is left alone, so placing
  // a node does not by itself cause a snapshot.
  state_.vel[state_.cur][i] = {vel.x, vel.y, vel.z, 0};
}

void CpuTicker::upload_dyn(const std::vector<NodeDyn>& dyn) {
  // dyn must hold no more than the loaded node capacity; with fewer entries, the rest keep their
  // values.
  std::copy(dyn.begin(), dyn.end(), state_.dyn.begin());
}

void CpuTicker::tick(const Sim& sim) {
  cpu_tick(sim, state_);
  fresh_ = true;
  ++ticks_;
}

bool CpuTicker::snapshot(Graph& graph) {
  if (!fresh_) return false;
  for (size_t i = 0; i < graph.nodes.size(); ++i) {
    const Vec4& p = state_.pos[i];
    const Vec4& v = state_.vel[state_.cur][i];
    graph.nodes[i].pos = {p.x, p.y, p.z};
    graph.nodes[i].vel = {v.x, v.y, v.z};
  }
  fresh_ = false;
  return true;
}

}  // namespace qv::graph
