// The build animation: nodes are revealed one at a time in build order while
// the camera flies in. For the run, the graph's nodes are reordered into that
// order so that the revealed nodes are always a prefix the kernels see.

#include <algorithm>
#include <cmath>

#include "../engine.h"
#include "../sort/build_order.h"

namespace qv::graph {

namespace {
// A zero state would stay zero through every shift and xor, so the seed must be nonzero.
uint32_t xorshift32(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// Scales a 32-bit draw to a spread of 24 centred on 0: a draw of 2147483648 gives 0.5 * 24 - 12 =
// 0.
float offset(uint32_t& state) {
  return static_cast<float>(xorshift32(state) * (1.0 / 4294967296.0)) * 24 - 12;
}
}  // namespace

void Engine::start_build(double now, bool fly, double speedup) {
  const uint32_t n = node_count();
  std::vector<uint32_t> order = build_order(graph_);
  std::vector<uint32_t> rank(n);
  std::vector<Node> nodes(n);
  for (uint32_t k = 0; k < n; ++k) {
    // rank is the inverse of order: order {2, 0, 1} gives rank {1, 2, 0}, so a link from 0 to 2
    // becomes one from 1 to 0.
    rank[order[k]] = k;
    nodes[k] = std::move(graph_.nodes[order[k]]);
  }
  graph_.nodes = std::move(nodes);
  for (Link& l : graph_.links) {
    l.source = rank[l.source];
    l.target = rank[l.target];
    l.visible = false;
  }
  graph_.adjacency = build_adjacency(n, graph_.links);
  for (Node& node : graph_.nodes) {
    node.visible = false;
    node.pinned = false;
    node.vel = {};
  }
  // Both hold indices into the former node order, so they cannot outlive the reordering.
  selected_.reset();
  hovered_.reset();
  press_ = Press::none;

  camera_.target = {};
  reset_angles(camera_);
  float fit = fit_zoom(camera_, constants_);
  camera_.zoom = camera_.zoom_target = fit;

  build_ = Build{};
  build_.active = true;
  build_.goal = n;
  double k = std::max<double>(n, 1);
  double total = constants_.build_ms_base + constants_.build_ms_scale * std::log10(k);
  // Each step takes the total spread over the steps, at most build_step_max.
  build_.step_ms = std::min(total / k, static_cast<double>(constants_.build_step_max)) / speedup;
  build_.next_at = now;
  if (fly && !reduced_motion_) {
    build_.fly = true;
    build_.fly_start = now;
    build_.fly_ms = std::max(total, static_cast<double>(constants_.fly_min_ms));
    build_.fly_zoom_from = std::max(0.45f * fit, constants_.zoom_min);
    build_.fly_zoom_to = fit;
    build_.fly_yaw_to = camera_.yaw;
    camera_.yaw -= 1.1f;
    camera_.zoom = camera_.zoom_target = build_.fly_zoom_from;
  }
  // build_ must be set up before this call, because upload reads it to limit ticks to the revealed
  // prefix.
  upload();
  dirty_ = true;
}

// Needs shown below node_count(). A link appears with the later of its ends: 3-7 stays hidden when
// 3 is revealed and shows with 7. The node starts near its first revealed neighbour, or near the
// origin if it has none.
void Engine::reveal_next(double now) {
  uint32_t i = build_.shown;
  Node& node = graph_.nodes[i];
  Vec3 base;
  const Adjacency& adj = graph_.adjacency;
  bool anchored = false;
  for (uint32_t k = adj.offsets[i]; k < adj.offsets[i + 1]; ++k) {
    Link& l = graph_.links[adj.links[k]];
    uint32_t other = l.source == i ? l.target : l.source;
    if (other >= i && other != i) continue;
    if (!anchored && other != i) {
      base = graph_.nodes[other].pos;
      anchored = true;
    }
    l.visible = true;
    l.revealed_at = now;
  }
  node.pos = {base.x + offset(build_.rng), base.y + offset(build_.rng),
              base.z + offset(build_.rng)};
  node.vel = {};
  node.visible = true;
  node.revealed_at = now;
  ticker_->place(i, node.pos, node.vel);
  build_.shown = sim_nodes_ = i + 1;
  build_.last_reveal = now;
  alpha_ = std::max(alpha_, 0.55f);
  dirty_ = true;
}

void Engine::finish_build(double now) {
  while (build_.shown < node_count()) reveal_next(now);
  build_.active = false;
  if (build_.fly) {
    build_.fly = false;
    camera_.yaw = build_.fly_yaw_to;
    camera_.zoom_target = fit_zoom(camera_, constants_);
  }
  sim_nodes_ = node_count();
}

void Engine::advance_build(double now) {
  if (!build_.active) return;
  // After a gap of more than 250 ms the schedule restarts at now, which reveals one node instead
  // of a burst. Shorter delays are caught up: at 8.1 ms a step, being 20 ms late reveals three.
  if (now - build_.next_at > 250) build_.next_at = now;
  while (build_.shown < build_.goal && now >= build_.next_at) {
    reveal_next(now);
    build_.next_at += build_.step_ms;
  }
  // A goal below the node count leaves the build active, waiting for reveal to raise it.
  if (build_.shown >= node_count()) {
    build_.active = false;
    sim_nodes_ = node_count();
  }
}

void Engine::play(double now) {
  if (!effects_.build_animation || graph_.nodes.empty() || build_.active) return;
  start_build(now, true, 1);
}

void Engine::reveal(uint32_t count, double now) {
  if (graph_.nodes.empty()) return;
  if (!build_.active || !build_.scroll) {
    start_build(now, false, constants_.scroll_speedup);
    build_.scroll = true;
  }
  // A smaller count hides nothing; it only holds back further reveals.
  build_.goal = std::min(count, node_count());
}

void Engine::skip(double now) {
  if (!build_.active) return;
  finish_build(now);
  dirty_ = true;
}

}  // namespace qv::graph
