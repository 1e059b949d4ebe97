// The engine's simulation over whole ticks: start positions, reloads,
// layouts and modes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixtures.h"

namespace qv::graph {
namespace {

using testing::engine_for;
using testing::length;
using testing::load_of;
using testing::star;

// The start must be reproducible: equal values of fresh give identical positions, and a different
// value moves the nodes. The zero sums are compared exactly because the same arithmetic has to
// yield the same floats.
TEST(Simulation, PhyllotaxisStartDependsOnlyOnFresh) {
  auto starts = [](std::optional<double> fresh) {
    GraphLoad load = star(50);
    load.fresh = fresh;
    auto e = engine_for(load);
    std::vector<Vec3> out;
    for (const Node& n : e->graph().nodes) out.push_back(n.pos);
    return out;
  };
  auto a = starts(std::nullopt), b = starts(0.0), c = starts(1.0), d = starts(1.0);
  double diff_ab = 0, diff_ac = 0, diff_cd = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    diff_ab += length({a[i].x - b[i].x, a[i].y - b[i].y, a[i].z - b[i].z});
    diff_ac += length({a[i].x - c[i].x, a[i].y - c[i].y, a[i].z - c[i].z});
    diff_cd += length({c[i].x - d[i].x, c[i].y - d[i].y, c[i].z - d[i].z});
  }
  EXPECT_EQ(diff_ab, 0);  // absent counts as 0
  EXPECT_EQ(diff_cd, 0);
  EXPECT_GT(diff_ac, 100);
  // Every start lies inside the ball R(50) = 120 * cbrt(50).
  float r = 120 * std::cbrt(50.0f);
  for (const Vec3& p : a) EXPECT_LE(length(p), r + 0.01f);
  // With rho = R * cbrt((i + 0.5) / n), the last of 50 nodes sits at cbrt(49.5 / 50), about 0.997
  // of R, so the start fills the ball out to its edge.
  EXPECT_GT(length(a.back()), 0.9f * r);
}

TEST(Simulation, PhyllotaxisFirstNode) {
  // i = 0 of 8, R = 300, f = 0: rho = 300 * cbrt(1 / 16), roll = yaw = 0.
  Vec3 p = phyllotaxis_position(0, 8, 300, 0);
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.y, 300 * std::cbrt(0.0625), 1e-3);
  // A radius of 0 selects a fixed spacing instead of a ball to fill: rho = 10 * cbrt(i + 0.5),
  // about 15.2 for node 3, whatever the node count.
  Vec3 q = phyllotaxis_position(3, 10, 0, 0);
  EXPECT_NEAR(length(q), 10 * std::cbrt(3.5), 1e-3);
}

TEST(Simulation, ReloadKeepsPositionsOfKnownNodes) {
  auto e = engine_for(star(20));
  // The ticks carry the nodes away from their start positions; otherwise a reload that placed them
  // afresh could pass unnoticed.
  for (int i = 0; i < 30; ++i) e->tick_once();
  std::vector<Vec3> before;
  for (const Node& n : e->graph().nodes) before.push_back(n.pos);
  GraphLoad again = star(21);  // one node more
  e->set_graph(again);
  for (uint32_t i = 0; i < 20; ++i) {
    // Exact equality is intended: a known node keeps its stored position, and nothing is
    // recomputed or recentred during the load.
    EXPECT_EQ(e->graph().nodes[i].pos.x, before[i].x) << i;
    EXPECT_EQ(e->graph().nodes[i].pos.z, before[i].z) << i;
  }
}

TEST(Simulation, CoincidentNodesSeparateWithoutNaN) {
  GraphLoad load = load_of(2, {0, 1});
  auto e = engine_for(load);
  // Force both onto one point through a reload of positions.
  Graph& g = const_cast<Graph&>(e->graph());
  // graph() hands out a const reference, so the cast is needed to write positions. Writing them
  // here is not enough for the ticks, which is why set_constants follows.
  g.nodes[0].pos = g.nodes[1].pos = {3, 3, 3};
  e->set_constants(e->constants());  // re-uploads the positions
  for (int i = 0; i < 20; ++i) e->tick_once();
  Vec3 a = e->graph().nodes[0].pos, b = e->graph().nodes[1].pos;
  ASSERT_TRUE(std::isfinite(a.x) && std::isfinite(b.x));
  EXPECT_GT(length({a.x - b.x, a.y - b.y, a.z - b.z}), 10);
}

TEST(Simulation, OneNodeSitsAtTheCentre) {
  auto e = engine_for(load_of(1, {}));
  // The times step by 16.7 ms, about 60 frames a second. The mean of a single position is that
  // position, so centring alone brings the node to the origin.
  for (int i = 0; i < 10; ++i) e->frame(i * 16.7, false);
  EXPECT_NEAR(length(e->graph().nodes[0].pos), 0, 1e-4);
  EXPECT_EQ(e->camera().extent_goal, e->constants().ball_min);
}

TEST(Simulation, AlphaScheduleCoolsAndStops) {
  auto e = engine_for(star(5));
  int ticks = 0;
  for (int i = 0; i < 400; ++i) {
    float before = e->alpha();
    e->frame(i * 16.7, false);
    // A change of alpha is the sign that a frame ran a tick. The 400 frames leave about 100 after
    // the cooling ends, so a layout that failed to stop would count far more than 303.
    if (e->alpha() != before) ++ticks;
  }
  // 300 ticks take alpha from 1 to 0.001; then the layout is cold.
  EXPECT_NEAR(ticks, 301, 2);
  EXPECT_LT(e->alpha(), kAlphaMin);
}

TEST(Simulation, RadialLayoutPutsTheHubInTheMiddle) {
  // A hub with 60 leaves, plus a few chains so radii differ.
  auto e = engine_for(star(61), Layout::radial);
  for (int i = 0; i < 300; ++i) e->tick_once();
  const auto& nodes = e->graph().nodes;
  // Node 0 has the highest degree and so the largest radius, which gives it a shell of radius 0,
  // while the leaves are drawn to the outer shell. The limits 0.15 and 0.6 leave room for
  // repulsion and links to shift both.
  float hub = length(nodes[0].pos);
  double leaves = 0;
  for (size_t i = 1; i < nodes.size(); ++i) leaves += length(nodes[i].pos);
  leaves /= nodes.size() - 1;
  float r = e->constants().ball_radius_for(nodes.size());
  EXPECT_LT(hub, 0.15f * r);
  EXPECT_GT(leaves, 0.6f * r);
}

TEST(Simulation, FlatModeFlattensAndThreeDSpreadsAgain) {
  auto e = engine_for(star(200));
  for (int i = 0; i < 40; ++i) e->tick_once();
  auto spread_z = [&] {
    float m = 0;
    for (const Node& n : e->graph().nodes) m = std::max(m, std::fabs(n.pos.z));
    return m;
  };
  EXPECT_GT(spread_z(), 50);
  e->set_mode(true);
  // Each flat tick keeps 0.8 of z, and 0.8 to the 40th is about 0.00013, so even a node at z =
  // 702, the ball radius for 200 nodes, ends near 0.09.
  for (int i = 0; i < 40; ++i) e->tick_once();
  EXPECT_LT(spread_z(), 1);
  // With z almost zero everywhere the forces have next to no depth component, so the switch back
  // must itself push the nodes out of the plane.
  e->set_mode(false);
  for (int i = 0; i < 60; ++i) e->tick_once();
  EXPECT_GT(spread_z(), 30);
}

}  // namespace
}  // namespace qv::graph

namespace qv::graph {
namespace {

TEST(Simulation, SettleRunsTicksBeforeTheFirstFrame) {
  struct Case {
    double settle_ms;
    bool settled;
  } cases[] = {{0, false}, {400, true}};
  for (const Case& c : cases) {
    GraphLoad load = testing::star(50);
    load.settle_ms = c.settle_ms;
    auto e = testing::engine_for(load);
    // The engine is examined before any call to frame. If 300 ticks bring alpha from 1 to 0.001,
    // reaching 0.02 takes about 170 of them.
    EXPECT_EQ(e->alpha() <= 0.02f, c.settled) << c.settle_ms;
    // An alpha of exactly 1 shows that no tick has run yet.
    if (!c.settled) EXPECT_EQ(e->alpha(), 1);
  }
}

TEST(Simulation, HoverLightsTheNeighbourhoodAndDimsTheRest) {
  // 0 - 1 - 2, and 3 alone.
  auto e = testing::engine_for(testing::load_of(4, {0, 1, 1, 2}));
  ASSERT_TRUE(e->highlight("n0"));
  for (int i = 0; i < 60; ++i) e->frame(i * 16.7, false);
  const auto& nodes = e->graph().nodes;
  // Keeping 0.8 of the remaining distance per frame would still leave about 1.5e-6 after 60
  // frames, so the exact comparison needs the easing to land on its goal.
  EXPECT_EQ(e->focus(), 1);
  EXPECT_EQ(nodes[0].hot, 1);
  EXPECT_EQ(nodes[1].hot, 0);
  EXPECT_EQ(nodes[0].lit, 1);
  EXPECT_EQ(nodes[1].lit, 1);
  // Node 2 is two links away from n0; only direct neighbours stay lit.
  EXPECT_EQ(nodes[2].lit, 0);
  EXPECT_EQ(nodes[3].lit, 0);
  EXPECT_EQ(e->graph().links[0].hl, 1);  // touches n0
  EXPECT_EQ(e->graph().links[1].hl, 0);
  // The glow list holds the hovered node and its link.
  const FrameScene& scene = e->last_scene();
  EXPECT_NE(std::find(scene.glow.begin(), scene.glow.end(), 0u), scene.glow.end());
  // Nodes and links share one list, and kLinkItem marks an entry as a link, so node 0 and link 0
  // stay distinct.
  EXPECT_NE(std::find(scene.glow.begin(), scene.glow.end(), kLinkItem | 0u), scene.glow.end());
  // Easing: one frame after the hover ends, focus has moved by 1 - 0.8.
  e->highlight(std::nullopt);
  // The time continues the loop's clock, whose last value was 59 * 16.7, so exactly one ordinary
  // frame step passes.
  e->frame(60 * 16.7, false);
  EXPECT_NEAR(e->focus(), 0.8f, 1e-4);
}

TEST(Simulation, ThemeWipeSplitsThePalettes) {
  auto e = testing::engine_for(testing::star(3));
  float next[20];
  for (int i = 0; i < 20; ++i) next[i] = 0.5f;
  e->set_palette(next, true);
  e->set_wipe(120);
  // Palette and wipe edge are set first because the scene read below is the one this frame builds.
  // Both views then exist side by side: the new palette on side 1, the old one on side -1.
  e->frame(0, false);
  const FrameScene& s = e->last_scene();
  EXPECT_TRUE(s.wiping);
  EXPECT_EQ(s.view.wipe_side, 1);
  EXPECT_EQ(s.old_view.wipe_side, -1);
  EXPECT_EQ(s.view.wipe_edge, 120);
  EXPECT_EQ(s.view.palette[0].x, 0.5f);
  EXPECT_NE(s.old_view.palette[0].x, 0.5f);
  e->end_wipe();
  // Ending the wipe shows in the scene after another frame; side 0 then means the view is not
  // split.
  e->frame(16.7, false);
  EXPECT_FALSE(e->last_scene().wiping);
  EXPECT_EQ(e->last_scene().view.wipe_side, 0);
}

}  // namespace
}  // namespace qv::graph
