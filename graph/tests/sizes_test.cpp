/*
 * Checks the sizing rules for layouts, buffers and text against fixed numbers. The layout tests
 * build a Constants from a layout and a node scale, then read its fields or ask it for a radius.
 * The capacity test feeds one result back in as the starting point of the next. No state is shared
 * between the tests, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "build/graph_load.h"
#include "constants.h"
#include "text/atlas.h"

namespace qv::graph {
namespace {

TEST(Sizes, NodeRadius) {
  struct Case {
    float scale, degree, radius;
  } cases[] = {
      {1, 0, 5.2f}, {1, 10, 11.02f}, {1, 100, 33.23f}, {2, 0, 10.4f}, {0.1f, 0, 0.52f},
  };
  for (const Case& c : cases) {
    Constants k = constants_for(Layout::spring, c.scale);
    // The scale multiplies the whole radius: degree 0 gives 5.2 at scale 1, 10.4 at 2 and 0.52 at
    // 0.1.
    EXPECT_NEAR(k.node_radius(c.degree), c.radius, 0.02f) << c.scale << " " << c.degree;
  }
}

TEST(Sizes, BallRadius) {
  struct Case {
    Layout layout;
    double n;
    float radius;
  } cases[] = {
      {Layout::spring, 1, 300},     {Layout::spring, 15, 300}, {Layout::spring, 1000, 1200},
      {Layout::compact, 1000, 900}, {Layout::radial, 1, 200},  {Layout::ball, 1000, 460},
      {Layout::ball, 2, 90},
  };
  for (const Case& c : cases) {
    // The radius grows with the cube root of n above a floor. For spring, 15 nodes give 120 *
    // cbrt(15), about 296, which is raised to 300, while 1000 nodes give 120 * 10 = 1200.
    EXPECT_NEAR(constants_for(c.layout, 1).ball_radius_for(c.n), c.radius, 0.01f) << c.n;
  }
}

TEST(Sizes, LayoutConstants) {
  Constants compact = constants_for(Layout::compact, 1);
  EXPECT_EQ(compact.layout_mode, 1u);
  EXPECT_EQ(compact.link_distance, 44);
  Constants radial = constants_for(Layout::radial, 1);
  EXPECT_EQ(radial.layout_mode, 2u);
  EXPECT_FLOAT_EQ(radial.link_strength, 0.3f);
  Constants ball = constants_for(Layout::ball, 1);
  // Ball shares mode 0 with spring, so its different look has to come from its constants.
  EXPECT_EQ(ball.layout_mode, 0u);
  EXPECT_EQ(ball.charge_distance_min, 1);
  EXPECT_FALSE(layout_named("tree"));
  EXPECT_EQ(layout_named("radial"), Layout::radial);
}

TEST(Sizes, Capacities) {
  struct Case {
    uint32_t nodes, links, node_cap, link_cap, hash;
  } cases[] = {
      {0, 0, 1024, 1024, 4096},        {1, 0, 1024, 1024, 4096},
      {1025, 3000, 2048, 4096, 8192},  {10000, 20000, 16384, 32768, 65536},
      {40000, 10, 65536, 1024, 65536},
  };
  for (const Case& c : cases) {
    Capacities caps = capacities_for(c.nodes, c.links);
    EXPECT_EQ(caps.nodes, c.node_cap) << c.nodes;
    EXPECT_EQ(caps.links, c.link_cap) << c.links;
    // The cases fit four slots per unit of node capacity up to 65536: 2048 gives 8192, while 65536
    // stays at 65536.
    EXPECT_EQ(caps.hash_size, c.hash) << c.nodes;
  }
  // Buffers never shrink.
  Capacities big = capacities_for(5000, 5000);
  // Passing the earlier capacities makes them the lower bound; ten nodes alone would get 1024.
  Capacities after = capacities_for(10, 10, big);
  EXPECT_EQ(after.nodes, big.nodes);
  EXPECT_EQ(after.links, big.links);
}

TEST(Sizes, AtlasShapesText) {
  float a = text_width("A", 12), aa = text_width("AA", 12);
  EXPECT_GT(a, 3);
  EXPECT_NEAR(aa, 2 * a, 1e-3);
  EXPECT_NEAR(text_width("AA", 24), 2 * aa, 1e-3);
  // Unknown code points and broken UTF-8 still advance.
  EXPECT_GT(text_width("\xF0\x9F\x98\x80", 12), 0);
  // Four bytes become three code points: the middle two form U+00E9, and the stray last byte is
  // replaced, not dropped.
  EXPECT_EQ(utf8_codepoints("a\xC3\xA9\xFF").size(), 3u);
  EXPECT_EQ(utf8_codepoints("a\xC3\xA9\xFF")[1], 0xE9u);
  EXPECT_EQ(utf8_codepoints("a\xC3\xA9\xFF")[2], 0xFFFDu);
}

}  // namespace
}  // namespace qv::graph
