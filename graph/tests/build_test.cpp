// The build animation: its order, reveal schedule and input lock.

#include <gtest/gtest.h>

#include "fixtures.h"
#include "sort/build_order.h"
#include "sort/depth_sort.h"

namespace qv::graph {
namespace {

TEST(Build, OrderIsHubsFirstThenBreadthFirst) {
  struct Case {
    uint32_t n;
    std::vector<uint32_t> pairs;
    std::vector<uint32_t> order;
  } cases[] = {
      // Hub 2 (degree 3) first, its neighbours in adjacency order, then 4's chain.
      {6, {2, 0, 2, 1, 2, 3, 3, 4, 4, 5}, {2, 0, 1, 3, 4}},
      // Two components: the bigger hub's first, then the other's.
      {5, {0, 1, 3, 2, 3, 4}, {3, 2, 4, 0, 1}},
      // No links: node order.
      {3, {}, {0, 1, 2}},
  };
  cases[0].order.push_back(5);
  for (const Case& c : cases) {
    Graph g;
    load_graph(g, testing::load_of(c.n, c.pairs), constants_for(Layout::spring, 1));
    EXPECT_EQ(build_order(g), c.order);
  }
}

TEST(Build, DepthSortIsBackToFrontAndStable) {
  EXPECT_EQ(depth_sort({1, 5, 3, 5, -2}, 512), (std::vector<uint32_t>{1, 3, 2, 0, 4}));
  EXPECT_EQ(depth_sort({2, 2, 2}, 512), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_TRUE(depth_sort({}, 512).empty());
}

TEST(Build, PlayRevealsEveryNodeAndLocksInput) {
  auto e = testing::engine_for(testing::star(30));
  e->set_effects(Effects{}, false, true, true);  // reduced motion: no fly-in
  e->play(1000);
  ASSERT_TRUE(e->building());
  for (const Node& n : e->graph().nodes) EXPECT_FALSE(n.visible);
  FrameOutcome first = e->frame(1000, false);
  EXPECT_TRUE(first.building);
  EXPECT_EQ(first.nodes, 1u);
  // The hub (node "n0") comes first.
  EXPECT_EQ(e->graph().nodes[0].id, "n0");
  EXPECT_FALSE(e->pointer(PointerKind::down, 400, 300, false, 0, 0).hover);
  double t = 1000;
  FrameOutcome out = first;
  while (out.building && t < 20000) out = e->frame(t += 16.7, false);
  EXPECT_FALSE(out.building);
  EXPECT_EQ(out.nodes, 30u);
  EXPECT_EQ(out.links, 29u);
  // T = 1500 + 2200 * log10(30): steps of T / 30 ms.
  double total = 1500 + 2200 * std::log10(30.0);
  EXPECT_NEAR(t - 1000, total - total / 30, 50);
}

TEST(Build, RevealedNodesStartNextToAVisibleNeighbour) {
  auto e = testing::engine_for(testing::star(5));
  e->set_effects(Effects{}, false, true, true);
  e->play(0);
  e->skip(0);
  EXPECT_FALSE(e->building());
  const auto& nodes = e->graph().nodes;
  for (size_t i = 1; i < nodes.size(); ++i) {
    Vec3 d{nodes[i].pos.x - nodes[0].pos.x, nodes[i].pos.y - nodes[0].pos.y,
           nodes[i].pos.z - nodes[0].pos.z};
    EXPECT_LE(std::fabs(d.x), 12);
    EXPECT_LE(std::fabs(d.y), 12);
    EXPECT_LE(std::fabs(d.z), 12);
  }
}

TEST(Build, ScrollRevealStopsAtTheCount) {
  auto e = testing::engine_for(testing::star(40));
  e->reveal(10, 0);
  for (double t = 0; t < 5000; t += 16.7) e->frame(t, false);
  FrameOutcome out = e->frame(5000, false);
  EXPECT_EQ(out.nodes, 10u);
  EXPECT_TRUE(out.building);
  e->reveal(40, 5000);
  for (double t = 5000; t < 10000; t += 16.7) out = e->frame(t, false);
  EXPECT_EQ(out.nodes, 40u);
  EXPECT_FALSE(out.building);
  // A reveal during a play starts again from an empty graph.
  e->play(20000);
  for (double t = 20000; t < 21000; t += 16.7) out = e->frame(t, false);
  ASSERT_TRUE(out.building);
  ASSERT_GT(out.nodes, 3u);
  e->reveal(3, 21000);
  out = e->frame(21000, false);
  EXPECT_EQ(out.nodes, 1u);
}

TEST(Build, PlayNeedsTheEffect) {
  auto e = testing::engine_for(testing::star(5));
  Effects off;
  off.build_animation = false;
  e->set_effects(off, false, true, false);
  e->play(0);
  EXPECT_FALSE(e->building());
}

}  // namespace
}  // namespace qv::graph

namespace qv::graph {
namespace {

TEST(Build, RevealedNodesStayInFrontOfTheCamera) {
  // A settled graph, then a build with the fly-in: every visible node keeps
  // a sane perspective scale all the way.
  GraphLoad load = testing::star(200);
  for (uint32_t i = 1; i + 1 < 200; i += 3) {
    load.pairs.push_back(i);
    load.pairs.push_back(i + 1);
  }
  auto e = testing::engine_for(load);
  Effects effects;
  e->set_effects(effects, false, false, false);
  for (int i = 0; i < 200; ++i) e->frame(i * 16.7, false);
  e->play(200 * 16.7);
  float worst = 0;
  for (int i = 0; i < 600 && e->building(); ++i) {
    double now = (200 + i) * 16.7;
    e->frame(now, false);
    std::vector<Vec3> drawn = e->drawn_positions(now);
    for (size_t k = 0; k < drawn.size(); ++k) {
      if (!e->graph().nodes[k].visible) continue;
      Projected p = project(e->camera(), drawn[k]);
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.scale)) << "frame " << i << " node " << k;
      worst = std::max(worst, p.scale);
    }
  }
  EXPECT_FALSE(e->building());
  EXPECT_LT(worst, 3) << "a node came close to the eye";
}

}  // namespace
}  // namespace qv::graph
