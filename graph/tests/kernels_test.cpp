// One tick of each kernel on fixtures small enough to compute by hand.

#include <gtest/gtest.h>

#include <cmath>

#include "build/graph_load.h"
#include "sim/cpu_kernels.h"

namespace qv::graph {
namespace {

// Zeroes both velocity buffers and sets alpha to 1, so the expected numbers in the tests need no
// cooling factor. radii needs an entry for every position, because it is read by node number.
struct Fixture {
  Sim sim;
  SimState s;
  Fixture(std::vector<Vec4> pos, std::vector<float> radii, std::vector<LinkStatic> links = {}) {
    uint32_t n = static_cast<uint32_t>(pos.size());
    s.pos = pos;
    s.vel[0].assign(n, Vec4{});
    s.vel[1].assign(n, Vec4{});
    s.statics.resize(n);
    for (uint32_t i = 0; i < n; ++i) s.statics[i].radius = radii[i];
    s.dyn.assign(n, NodeDyn{});
    s.links = links;
    std::vector<Link> ll;
    for (auto& l : links) {
      Link x;
      x.source = l.source;
      x.target = l.to;
      ll.push_back(x);
    }
    Adjacency adj = build_adjacency(n, ll);
    // The kernels get one flat array: the offsets first, the link entries directly behind them.
    s.adjacency = adj.offsets;
    s.adjacency.insert(s.adjacency.end(), adj.links.begin(), adj.links.end());
    s.hash_size = 1024;
    // The slot count 1024 is a power of two, so the hash_mask of 1023 set below keeps a hash
    // inside the table with a plain AND.
    s.hash.assign(3 * 1024 + n, 0);
    sim.alpha = 1;
    sim.node_count = n;
    sim.link_count = static_cast<uint32_t>(links.size());
    sim.charge_strength = -234;
    sim.charge_max2 = 900 * 900;
    sim.charge_min2 = 30 * 30;
    sim.ball_radius = 300;
    sim.ball_strength = 0.25f;
    sim.collide_padding = 3;
    sim.max_speed = 30;
    sim.velocity_decay = 0.6f;
    sim.hash_mask = 1023;
    float rmin = radii.empty() ? 0 : radii[0], rmax = rmin;
    for (float r : radii) rmin = std::min(rmin, r), rmax = std::max(rmax, r);
    sim.radius_min = rmin;
    sim.radius_max = rmax;
    // A cell is as wide as two of the largest nodes with their padding, so two overlapping nodes
    // lie in the same or in adjacent cells. Radii 5 and 10 give 2 * (10 + 3) = 26.
    sim.collide_cell = 2 * (rmax + 3);
  }
};

TEST(Kernels, LinkForceSplitsByBias) {
  struct Case {
    float distance_apart, bias, source_vx, target_vx;
  } cases[] = {
      // k = (100 - 56) / 100 * 0.7 = 0.308; source gets (1 - bias), target bias.
      {100, 0.5f, 15.4f, -15.4f},
      {100, 0.25f, 23.1f, -7.7f},
      // Shorter than the rest length: pushed apart.
      {28, 0.5f, -9.8f, 9.8f},
  };
  for (const Case& c : cases) {
    Fixture f({{0, 0, 0}, {c.distance_apart, 0, 0}}, {5, 5}, {{0, 1, c.bias, 56, 0.7f}});
    // Velocities are read from buffer 0 and the result lands in buffer 1. At 100 apart the pull is
    // 100 * 0.308 = 30.8; a bias of 0.25 gives the source 0.75 * 30.8 = 23.1 and the target 7.7.
    link_forces(f.sim, f.s, 0, 1);
    EXPECT_NEAR(f.s.vel[1][0].x, c.source_vx, 1e-3) << c.distance_apart << " " << c.bias;
    EXPECT_NEAR(f.s.vel[1][1].x, c.target_vx, 1e-3);
    EXPECT_EQ(f.s.vel[1][0].y, 0);
  }
}

TEST(Kernels, LinkForceUsesPredictedPositionsAndSkipsSelfLinks) {
  // The second link joins node 1 to itself at distance zero, where the spring formula would divide
  // by zero.
  Fixture f({{0, 0, 0}, {100, 0, 0}}, {5, 5}, {{0, 1, 0.5f, 56, 0.7f}, {1, 1, 0.5f, 56, 0.7f}});
  f.s.vel[0][1] = {10, 0, 0};
  link_forces(f.sim, f.s, 0, 1);
  // Predicted distance 110: k = 54 / 110 * 0.7; target keeps its own 10 and loses half.
  float k = 54.0f / 110 * 0.7f;
  // Both expectations rest on 54 * 0.7 * 0.5 = 18.9: the source ends at 18.9, the target at 10 -
  // 18.9 = -8.9.
  EXPECT_NEAR(f.s.vel[1][0].x, 110 * k * 0.5f, 1e-3);
  EXPECT_NEAR(f.s.vel[1][1].x, 10 - 110 * k * 0.5f, 1e-3);
}

TEST(Kernels, Repulsion) {
  struct Case {
    uint32_t mode;
    float apart, radius_j, vx;
  } cases[] = {
      {0, 100, 5, 2.34f},   // 100 * -234 / 10000, pushing node 0 away from node 1
      {0, 10, 5, 7.8f},     // softened: l2 = sqrt(900 * 100) = 300
      {0, 950, 5, 0},       // beyond the cut-off
      {1, 100, 10, 9.36f},  // compact: m_j = (10 / 5)^2 = 4
      {0, 100, 10, 2.34f},  // spring ignores the masses
  };
  // The results land in the one buffer passed in. Radii 5 and 10 in mode 1 still expect 9.36 on
  // both nodes, so the push stays equal and opposite although the masses differ.
  for (const Case& c : cases) {
    Fixture f({{0, 0, 0}, {c.apart, 0, 0}}, {5, c.radius_j});
    f.sim.layout_mode = c.mode;
    repulsion(f.sim, f.s, 0);
    EXPECT_NEAR(f.s.vel[0][0].x, -c.vx, 1e-3) << c.mode << " " << c.apart;
    EXPECT_NEAR(f.s.vel[0][1].x, c.vx, 1e-3);
  }
}

TEST(Kernels, CoincidentNodesGetOppositeFiniteForces) {
  Fixture f({{5, 5, 5}, {5, 5, 5}}, {5, 5});
  repulsion(f.sim, f.s, 0);
  Vec4 a = f.s.vel[0][0], b = f.s.vel[0][1];
  EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z));
  // Two nodes on one point have no direction between them, so the kernel must pick one. A sum
  // above 1 rules out a result that is finite but zero, which would leave the pair stuck together.
  EXPECT_GT(std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z), 1);
  EXPECT_FLOAT_EQ(a.x, -b.x);
  EXPECT_FLOAT_EQ(a.z, -b.z);
}

TEST(Kernels, CenterSubtractsTheMean) {
  std::vector<Vec4> pos;
  std::vector<float> radii;
  for (int i = 0; i < 600; ++i) {  // three workgroups
    // The remainder takes the sign of -i, so z runs from -6 to 0 and its mean starts away from
    // zero, as do those of x and y.
    pos.push_back({float(i), 10, float(-i % 7)});
    radii.push_back(5);
  }
  Fixture f(pos, radii);
  // Reduce finds the mean that apply subtracts, so it has to run first. x runs from 0 to 599 with
  // mean 299.5, which puts node 0 at -299.5.
  center_reduce(f.sim, f.s);
  center_apply(f.sim, f.s);
  double sx = 0, sy = 0, sz = 0;
  for (const Vec4& p : f.s.pos) sx += p.x, sy += p.y, sz += p.z;
  EXPECT_NEAR(sx / 600, 0, 1e-3);
  EXPECT_NEAR(sy / 600, 0, 1e-3);
  EXPECT_NEAR(sz / 600, 0, 1e-3);
  EXPECT_NEAR(f.s.pos[0].x, -299.5f, 1e-2);
}

TEST(Kernels, BallBias) {
  struct Case {
    uint32_t mode;
    float x, radius, vx;
  } cases[] = {
      {0, 400, 5, -25},   // (400 - 300) / 400 * 0.25 * 400
      {0, 200, 5, 0},     // inside the ball: untouched
      {2, 200, 5, 25},    // radial leaf (t = 0): shell 300, pulled out by 100 * 0.25
      {2, 200, 25, -50},  // radial hub (t = 1): shell 0, pulled in
  };
  for (const Case& c : cases) {
    // A second node fixes radius_min 5 and radius_max 25.
    Fixture f({{c.x, 0, 0}, {0, 0, 0}}, {c.radius, c.radius == 5 ? 25.0f : 5.0f});
    f.sim.layout_mode = c.mode;
    // Both radial cases fit a shell of ball_radius * (1 - t), where t places the radius between
    // radius_min and radius_max. The hub at 200 has shell 0 and is pulled in by 200 * 0.25 = 50.
    ball_bias(f.sim, f.s, 0);
    EXPECT_NEAR(f.s.vel[0][0].x, c.vx, 1e-3) << c.mode << " " << c.x << " " << c.radius;
  }
}

TEST(Kernels, CollisionPushesOverlapApartByRadiusWeight) {
  struct Case {
    float ri, rj, apart, vi, vj;
  } cases[] = {
      // rho = 8.2 + 8.2, overlap 6.4, each side half.
      {5.2f, 5.2f, 10, 3.2f, -3.2f},
      // rho_i 8, rho_j 13: overlap 11, i takes 169 / 233, j takes 64 / 233.
      {5, 10, 10, 11 * 169.0f / 233, -11 * 64.0f / 233},
      {5, 5, 20, 0, 0},  // apart: untouched
  };
  for (const Case& c : cases) {
    Fixture f({{0, 0, 0}, {c.apart, 0, 0}}, {c.ri, c.rj});
    // Count, scan and scatter sort the nodes into the hash, and relax then looks up neighbours
    // there, so the order is fixed. Relax reads velocities from buffer 0 and writes buffer 1.
    collide_count(f.sim, f.s, 0);
    collide_scan(f.sim, f.s);
    collide_scatter(f.sim, f.s, 0);
    collide_relax(f.sim, f.s, 0, 1);
    // The larger node moves less, since a node's share is the other's squared padded radius over
    // the sum of both squares. For 8 and 13, node 0 gets about 7.98 of the 11 and node 1 about
    // 3.02.
    EXPECT_NEAR(f.s.vel[1][0].x, -c.vi, 1e-3) << c.ri << " " << c.rj << " " << c.apart;
    EXPECT_NEAR(f.s.vel[1][1].x, -c.vj, 1e-3);
  }
}

TEST(Kernels, CollisionHashVisitsEachNeighbourOnce) {
  // With a tiny table many of the 27 cells share a hash; a pair must still
  // be pushed exactly once.
  Fixture f({{0, 0, 0}, {10, 0, 0}}, {5.2f, 5.2f});
  // A mask of 3 leaves four slots, so some slot must serve at least seven of the 27 cells.
  // Handling the pair once per cell would multiply the push of 3.2.
  f.sim.hash_mask = 3;
  collide_count(f.sim, f.s, 0);
  collide_scan(f.sim, f.s);
  collide_scatter(f.sim, f.s, 0);
  collide_relax(f.sim, f.s, 0, 1);
  EXPECT_NEAR(f.s.vel[1][0].x, -3.2f, 1e-3);
}

TEST(Kernels, Integrate) {
  Fixture f({{0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {1, 2, 3}}, {5, 5, 5, 5});
  f.s.vel[0] = {{10, 0, 0}, {100, 0, 0}, {0, 0, 5}, {7, 7, 7}};
  f.s.dyn[3].pinned = 1;
  f.s.dyn[3].fx = 4;
  f.s.dyn[3].fy = 5;
  f.s.dyn[3].fz = 6;
  // Decay comes before the speed limit: 100 * 0.6 = 60 is cut to 30, while the other order would
  // give 18. Node 3 is pinned, so it jumps to fx and loses its velocity.
  integrate(f.sim, f.s, 0);
  EXPECT_NEAR(f.s.pos[0].x, 6, 1e-5);   // decay 0.6
  EXPECT_NEAR(f.s.pos[1].x, 30, 1e-4);  // speed limit
  EXPECT_NEAR(f.s.pos[2].z, 13, 1e-5);
  EXPECT_EQ(f.s.pos[3].x, 4);
  EXPECT_EQ(f.s.vel[0][3].x, 0);

  Fixture flat({{0, 0, 10}}, {5});
  flat.s.vel[0] = {{0, 0, 5}};
  // In flat mode z shrinks to 0.8 of itself in a tick and the z velocity is dropped without moving
  // the node, so 10 becomes 8.
  flat.sim.flat = 1;
  integrate(flat.sim, flat.s, 0);
  EXPECT_NEAR(flat.s.pos[0].z, 10 * 0.8f, 1e-5);
  EXPECT_EQ(flat.s.vel[0][0].z, 0);
}

TEST(Kernels, PlanSkipsPairPassesForOneNode) {
  Sim one;
  one.node_count = 1;
  // The plan is made from the Sim alone, so its counts decide which passes run.
  TickPlan p = plan_tick(one);
  EXPECT_FALSE(p.repulsion);
  EXPECT_FALSE(p.collide);
  EXPECT_FALSE(p.links);
  Sim two;
  two.node_count = 2;
  two.link_count = 1;
  p = plan_tick(two);
  EXPECT_TRUE(p.repulsion && p.collide && p.links);
}

}  // namespace
}  // namespace qv::graph
