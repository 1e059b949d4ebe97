/*
 * Turns a load into the records the engine simulates and derives from them what a tick needs.
 * load_graph builds the nodes first, then filters the links; biases and adjacency come from the
 * links that survive, radii from the degrees. capacities_for sizes the buffers and make_sim fills
 * the uniform of one tick. The hash size chosen by the first has to reach the second, which turns
 * it into a mask.
 */
#include "graph_load.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace qv::graph {

Vec3 phyllotaxis_position(uint32_t i, uint32_t n, float ball_radius, double fresh) {
  double fi = i;
  // The cube root gives each node an equal share of volume: with radius 1200 and n = 1000, node
  // 499 lies at 1200 * cbrt(0.4995), about 952, with about half the nodes inside it. Without a
  // radius the ball simply grows with i.
  double rho = ball_radius > 0 ? ball_radius * std::cbrt((fi + 0.5) / n) : 10 * std::cbrt(fi + 0.5);
  double roll = fi * std::numbers::pi * (3 - std::sqrt(5.0)) + 1.618 * fresh;
  double yaw = fi * std::numbers::pi * 20 / (9 + std::sqrt(221.0)) + 2.399 * fresh;
  return {static_cast<float>(rho * std::sin(roll) * std::cos(yaw)),
          static_cast<float>(rho * std::cos(roll)),
          static_cast<float>(rho * std::sin(roll) * std::sin(yaw))};
}

// A counting sort: links per node, then running sums, then one write cursor per node. Three nodes
// with links 0-1 and 1-2 give offsets 0, 1, 3, 4 and links 0, 0, 1, 1. Endpoints must be below
// node_count.
Adjacency build_adjacency(uint32_t node_count, const std::vector<Link>& links) {
  Adjacency adj;
  adj.offsets.assign(node_count + 1, 0);
  for (const Link& l : links) {
    ++adj.offsets[l.source + 1];
    ++adj.offsets[l.target + 1];
  }
  for (uint32_t i = 0; i < node_count; ++i) adj.offsets[i + 1] += adj.offsets[i];
  adj.links.resize(adj.offsets[node_count]);
  std::vector<uint32_t> cursor(adj.offsets.begin(), adj.offsets.end() - 1);
  for (uint32_t k = 0; k < links.size(); ++k) {
    adj.links[cursor[links[k].source]++] = k;
    adj.links[cursor[links[k].target]++] = k;
  }
  return adj;
}

namespace {
// A node's idle-bob phase: a fixed hash of its id, so it survives reloads.
float phase_of(const std::string& id) {
  uint32_t h = 2166136261u;
  for (unsigned char c : id) h = (h ^ c) * 16777619u;
  // The 24 bits left after the shift fit a float exactly, and dividing by 2^24 spreads them over
  // one full turn.
  return static_cast<float>(mix_u32(h) >> 8) * (6.2831853f / 16777216.0f);
}
}  // namespace

void apply_constants(Graph& graph, const Constants& constants) {
  for (Node& node : graph.nodes) node.radius = constants.node_radius(node.degree);
  for (Link& link : graph.links) {
    link.distance = constants.link_distance;
    link.strength = constants.link_strength;
  }
}

void load_graph(Graph& graph, const GraphLoad& load, const Constants& constants) {
  std::unordered_map<std::string, const Node*> kept;
  kept.reserve(graph.nodes.size());
  // kept points into graph.nodes, so the new nodes are built aside and moved in only after the
  // last lookup. Of duplicate ids the first one wins.
  for (const Node& node : graph.nodes) kept.emplace(node.id, &node);

  const uint32_t n = static_cast<uint32_t>(load.ids.size());
  const float ball = constants.ball_radius_for(n);
  const double fresh = load.fresh.value_or(0);
  std::vector<Node> nodes(n);
  for (uint32_t i = 0; i < n; ++i) {
    Node& node = nodes[i];
    node.id = load.ids[i];
    node.title = i < load.titles.size() ? load.titles[i] : std::string();
    node.degree = i < load.degrees.size() ? load.degrees[i] : 0;
    if (load.colors.size() >= 4 * (i + 1)) {
      node.color = {load.colors[4 * i], load.colors[4 * i + 1], load.colors[4 * i + 2],
                    load.colors[4 * i + 3]};
    }
    node.phase = phase_of(node.id);
    // Only position and velocity carry over; pins and reveal state start again from their
    // defaults.
    if (auto it = kept.find(node.id); it != kept.end()) {
      node.pos = it->second->pos;
      node.vel = it->second->vel;
    } else {
      node.pos = phyllotaxis_position(i, n, ball, fresh);
    }
  }
  graph.nodes = std::move(nodes);

  std::vector<Link> links;
  links.reserve(load.pairs.size() / 2);
  for (size_t k = 0; k + 1 < load.pairs.size(); k += 2) {
    if (load.pairs[k] >= n || load.pairs[k + 1] >= n) continue;
    Link link;
    link.source = load.pairs[k];
    link.target = load.pairs[k + 1];
    links.push_back(link);
  }
  std::vector<uint32_t> count(n, 0);
  for (const Link& l : links) {
    ++count[l.source];
    ++count[l.target];
  }
  for (Link& l : links) {
    // The counts come from the surviving links, so both are at least 1 and the division is
    // defined. A source with 3 links and a target with 1 give 0.75.
    l.bias = static_cast<float>(count[l.source]) / (count[l.source] + count[l.target]);
  }
  graph.links = std::move(links);
  graph.adjacency = build_adjacency(n, graph.links);
  apply_constants(graph, constants);
}

uint32_t next_power_of_two(uint32_t v) {
  uint32_t p = 1;
  while (p < v) p <<= 1;
  return p;
}

uint32_t hash_size_for(uint32_t node_capacity) {
  return next_power_of_two(std::min(std::max(4 * node_capacity, 1024u), 65536u));
}

Capacities capacities_for(uint32_t node_count, uint32_t link_count, Capacities current) {
  Capacities c;
  c.nodes = std::max(current.nodes, next_power_of_two(std::max(node_count, 1024u)));
  c.links = std::max(current.links, next_power_of_two(std::max(link_count, 1024u)));
  // Sized from the rounded capacity, not from the count: 1,500 nodes take 2048 slots and so 8192
  // cells.
  c.hash_size = std::max(current.hash_size, hash_size_for(c.nodes));
  return c;
}

Sim make_sim(const Graph& graph, const Constants& constants, float alpha, bool flat, float kick,
             uint32_t hash_size) {
  Sim s;
  s.alpha = alpha;
  s.node_count = static_cast<uint32_t>(graph.nodes.size());
  s.link_count = static_cast<uint32_t>(graph.links.size());
  s.velocity_decay = constants.velocity_decay;
  s.charge_strength = constants.charge_strength * constants.charge_damping;
  s.charge_max2 = constants.charge_distance_max * constants.charge_distance_max;
  s.charge_min2 = constants.charge_distance_min * constants.charge_distance_min;
  s.ball_radius = constants.ball_radius_for(graph.nodes.size());
  s.ball_strength = constants.ball_strength;
  s.collide_padding = constants.collide_padding;
  s.max_speed = constants.max_speed;
  s.layout_mode = constants.layout_mode;
  float rmin = 0, rmax = 0;
  for (size_t i = 0; i < graph.nodes.size(); ++i) {
    float r = graph.nodes[i].radius;
    // The first node seeds both limits; starting from 0 would keep rmin at 0. An empty graph
    // leaves both at 0.
    rmin = i == 0 ? r : std::min(rmin, r);
    rmax = i == 0 ? r : std::max(rmax, r);
  }
  s.radius_min = rmin;
  s.radius_max = rmax;
  s.collide_cell = 2 * (rmax + constants.collide_padding);
  // This works as a mask only because hash sizes are powers of two: 4096 cells give 4095.
  s.hash_mask = hash_size - 1;
  s.flat = flat ? 1 : 0;
  s.kick = kick;
  return s;
}

}  // namespace qv::graph
