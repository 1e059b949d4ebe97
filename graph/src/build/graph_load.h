#pragma once
// Loading a graph: the graph load handed over by the worker, the engine's
// own node and link records, the phyllotaxis start, link biases, the
// adjacency list and the buffer capacities.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../constants.h"
#include "../sim/records.h"

namespace qv::graph {

struct GraphLoad {
  std::vector<std::string> ids;
  std::vector<std::string> titles;
  std::vector<float> degrees;
  std::vector<float> colors;    // 4 per node, RGBA 0..1; alpha 0 = no colour
  std::vector<uint32_t> pairs;  // 2 per link: source and target index
  double settle_ms = 0;
  std::optional<double> fresh;
  bool reset_view = false;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct Node {
  std::string id, title;
  float degree = 0;
  Vec4 color;
  float radius = 0, phase = 0;
  Vec3 pos, vel;
  bool pinned = false;
  Vec3 fixed;
  double revealed_at = -1e9;  // animation clock; far past = shown from the start
  bool visible = true;
  // Per frame.
  float pop = 1, hot = 0, lit = 1;
};

struct Link {
  uint32_t source = 0, target = 0;
  float bias = 0.5f, distance = 0, strength = 0;
  double revealed_at = -1e9;
  bool visible = true;
  // Per frame.
  float grow = 1, hl = 0;
  bool source_hovered = false;
};

// Compressed sparse rows: offsets[i]..offsets[i + 1] index into links the
// links that touch node i, in link order. A self-link appears twice.
struct Adjacency {
  std::vector<uint32_t> offsets{0};
  std::vector<uint32_t> links;
};

struct Graph {
  std::vector<Node> nodes;
  std::vector<Link> links;
  Adjacency adjacency;
};

// The start position of node i of n in a ball of radius ball_radius.
Vec3 phyllotaxis_position(uint32_t i, uint32_t n, float ball_radius, double fresh);

Adjacency build_adjacency(uint32_t node_count, const std::vector<Link>& links);

// Replaces the graph's contents with the load. Nodes whose id was already in
// the graph keep their position and velocity; new ones start on the
// phyllotaxis. Links whose endpoints are out of range are skipped.
void load_graph(Graph& graph, const GraphLoad& load, const Constants& constants);

// Re-applies a layout's link distance and strength and node radii (after
// set_constants), keeping positions.
void apply_constants(Graph& graph, const Constants& constants);

uint32_t next_power_of_two(uint32_t v);

struct Capacities {
  uint32_t nodes = 0, links = 0, hash_size = 0;
};
// Capacities never shrink: pass the current ones to keep them.
Capacities capacities_for(uint32_t node_count, uint32_t link_count, Capacities current = {});
// Four cells per node slot, at most 65536: 10,000 nodes get 65536 cells.
uint32_t hash_size_for(uint32_t node_capacity);

// The tick's uniform for the graph at the given alpha.
Sim make_sim(const Graph& graph, const Constants& constants, float alpha, bool flat, float kick,
             uint32_t hash_size);

}  // namespace qv::graph
