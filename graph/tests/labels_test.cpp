#include "pipeline/labels/labels.h"

#include <gtest/gtest.h>

#include "fixtures.h"

namespace qv::graph {
namespace {

struct LabelScene {
  Camera camera;
  std::vector<Node> nodes;
  std::vector<Vec3> drawn;
  std::vector<bool> near;
  LabelScene() {
    camera.width = 800;
    camera.height = 600;
    camera.extent = 300;
    camera.flat = true;
  }
  void add(Vec3 p, float degree) {
    Node n;
    n.degree = degree;
    n.radius = 5;
    nodes.push_back(n);
    drawn.push_back(p);
    near.push_back(false);
  }
  LabelInput input(std::optional<uint32_t> hovered = std::nullopt, float focus = 0) {
    LabelInput in;
    in.camera = &camera;
    in.nodes = &nodes;
    in.drawn = &drawn;
    in.hovered = hovered;
    in.focus = focus;
    in.neighbour = &near;
    return in;
  }
};

TEST(Labels, BaseAlpha) {
  struct Case {
    float zs, alpha;
  } cases[] = {{0.5f, 0}, {0.749f, 0}, {0.75f, 0.625f}, {1, 0.75f}, {1.5f, 1}, {4, 1}};
  for (const Case& c : cases) EXPECT_NEAR(label_base_alpha(c.zs), c.alpha, 1e-5) << c.zs;
}

TEST(Labels, PriorityDegreeThenHover) {
  LabelScene s;
  s.add({-300, 0, 0}, 1);
  s.add({-100, 0, 0}, 9);
  s.add({100, 0, 0}, 9);  // ties keep node order
  s.add({300, 0, 0}, 4);
  s.add({5000, 0, 0}, 99);  // off the widened canvas
  auto order = [](const std::vector<LabelCandidate>& c) {
    std::vector<uint32_t> out;
    for (auto& x : c) out.push_back(x.node);
    return out;
  };
  EXPECT_EQ(order(label_candidates(s.input())), (std::vector<uint32_t>{1, 2, 3, 0}));
  // Hovering node 0 with node 3 as its neighbour lifts both, node 0 first.
  s.near[0] = s.near[3] = true;
  s.nodes[0].lit = s.nodes[3].lit = 1;
  s.nodes[1].lit = s.nodes[2].lit = 0;
  auto hovered = label_candidates(s.input(0u, 1));
  EXPECT_EQ(order(hovered), (std::vector<uint32_t>{0, 3}));  // the others fade out
}

TEST(Labels, NearerNodesWinIn3D) {
  LabelScene s;
  s.camera.flat = false;
  s.camera.zoom = 1.5f;     // the far node's zoom x scale stays above 0.75
  s.add({0, 0, 300}, 50);   // far
  s.add({50, 0, -300}, 0);  // near
  auto c = label_candidates(s.input());
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].node, 1u);
}

TEST(Labels, PlacementDropsOverlapsAndStopsAtTheLimit) {
  LabelScene s;
  s.add({0, 0, 0}, 5);
  s.add({10, 2, 0}, 4);   // overlaps the first label
  s.add({0, 100, 0}, 3);  // clear below
  s.add({200, 0, 0}, 2);  // clear to the right
  LabelInput in = s.input();
  auto candidates = label_candidates(in);
  auto width = [](uint32_t) { return 60.0f; };
  auto placed = place_labels(in, candidates, 100, 12, 64, width);
  std::vector<uint32_t> nodes;
  for (auto& p : placed) nodes.push_back(p.node);
  EXPECT_EQ(nodes, (std::vector<uint32_t>{0, 2, 3}));
  // The label sits under its node: top = y + max(2, r * zoom) + 4.
  EXPECT_NEAR(placed[0].top, 300 + 5 + 4, 1e-4);
  EXPECT_EQ(place_labels(in, candidates, 2, 12, 64, width).size(), 2u);
  EXPECT_EQ(place_labels(in, candidates, 0, 12, 64, width).size(), 1u);  // at least one
}

TEST(Labels, GridFindsOverlapsAcrossCells) {
  LabelGrid grid(64);
  EXPECT_TRUE(grid.try_add(0, 0, 200, 16));
  EXPECT_FALSE(grid.try_add(190, 10, 250, 26));  // overlaps the far end
  EXPECT_TRUE(grid.try_add(200, 0, 260, 16));    // touching edges do not overlap
  EXPECT_FALSE(grid.try_add(-500, 5, 500, 6));
  EXPECT_TRUE(grid.try_add(-100, -100, -90, -90));
}

}  // namespace
}  // namespace qv::graph
