// Pointer input through the engine: picking, click against drag, hover.

#include <gtest/gtest.h>

#include "fixtures.h"
#include "hover/pick.h"

namespace qv::graph {
namespace {

// A cold two-node graph, nodes well apart, in 2D so screen = world + centre.
std::unique_ptr<Engine> still_pair() {
  GraphLoad load = testing::load_of(2, {});
  auto e = testing::engine_for(load);
  e->set_mode(true);
  // The casts write straight into the engine's state to get exact positions. The ticker is not
  // told, so these hold only until a snapshot replaces them.
  Graph& g = const_cast<Graph&>(e->graph());
  g.nodes[0].pos = {-100, 0, 0};
  g.nodes[1].pos = {100, 0, 0};
  // At zoom 1 a world unit is one pixel, which puts the nodes at (300, 300) and (500, 300).
  const_cast<Camera&>(e->camera()).zoom = 1;
  return e;
}

TEST(Input, ClickSelectsButDragMoves) {
  struct Case {
    float move;
    bool selects;
  } cases[] = {{0, true}, {2, true}, {3, true}, {4, false}, {20, false}};
  // The limit lies between 3 and 4 pixels: 3 still opens the note, 4 is a drag. Each case builds
  // its own engine, as a press changes the simulation's alpha.
  for (const Case& c : cases) {
    auto e = still_pair();
    // Node 1 is drawn at (500, 300) on an 800 x 600 canvas.
    PointerOutcome down = e->pointer(PointerKind::down, 500, 300, false, 0, 0);
    EXPECT_EQ(down.hover, "n1");
    // Holding a node sets the alpha target to 0.3 and letting go returns it to 0; after a drag
    // alpha itself is still at least 0.3.
    EXPECT_FLOAT_EQ(e->alpha_target(), 0.3f);
    e->pointer(PointerKind::move, 500 + c.move, 300, false, 10, 0);
    PointerOutcome up = e->pointer(PointerKind::up, 500 + c.move, 300, false, 20, 0);
    EXPECT_EQ(up.open.has_value(), c.selects) << c.move;
    if (c.selects) EXPECT_EQ(*up.open, "n1");
    EXPECT_FLOAT_EQ(e->alpha_target(), 0);
    if (!c.selects) EXPECT_GE(e->alpha(), 0.3f);
  }
}

TEST(Input, DraggedNodeFollowsThePointer) {
  auto e = still_pair();
  e->pointer(PointerKind::down, 500, 300, false, 0, 0);
  // The move of (40, 20) pixels takes the node from (100, 0) to (140, 20) in world units.
  e->pointer(PointerKind::move, 540, 320, false, 10, 0);
  e->frame(100, false);
  Vec3 p = e->graph().nodes[1].pos;
  EXPECT_NEAR(p.x, 140, 0.5);
  EXPECT_NEAR(p.y, 20, 0.5);
  e->pointer(PointerKind::up, 540, 320, false, 20, 0);
  // The pin lasts only as long as the press.
  EXPECT_FALSE(e->graph().nodes[1].pinned);
}

TEST(Input, PickRadiusAndNearestWins) {
  Camera c;
  c.width = 800;
  c.height = 600;
  c.extent = 300;
  c.pitch = 0;
  std::vector<Node> nodes(2);
  nodes[0].radius = nodes[1].radius = 10;
  // Both nodes project to the centre, and the nearer one comes second, so returning the first
  // match would fail.
  std::vector<Vec3> drawn = {{0, 0, 200}, {0, 0, -200}};  // node 1 is nearer
  auto hit = pick(c, nodes, drawn, 400, 300);
  ASSERT_TRUE(hit);
  EXPECT_EQ(*hit, 1u);
  // Radius at scale 1, zoom 1: 10 + 4 pixels; node 1's scale is 720 / 520.
  float r1 = 10 * 720.0f / 520 + 4;
  // r1 is about 17.8 pixels. The farther node's radius is only about 11.8, so just outside r1
  // neither node is hit.
  EXPECT_TRUE(pick(c, nodes, drawn, 400 + r1 - 0.1f, 300));
  EXPECT_FALSE(pick(c, nodes, drawn, 400 + r1 + 0.1f, 300));
  // Hidden nodes are skipped, which lets the one behind be picked.
  nodes[1].visible = false;
  EXPECT_EQ(*pick(c, nodes, drawn, 400, 300), 0u);
}

TEST(Input, HoverTapLeaveAndDoubleClick) {
  auto e = still_pair();
  PointerOutcome o = e->pointer(PointerKind::move, 300, 300, false, 0, 0);
  EXPECT_TRUE(o.hover_changed);
  EXPECT_EQ(o.hover, "n0");
  // One pixel further is still over n0, so the hover stays and no change is reported.
  o = e->pointer(PointerKind::move, 301, 300, false, 5, 0);
  EXPECT_FALSE(o.hover_changed);
  o = e->pointer(PointerKind::leave, 0, 0, false, 6, 0);
  EXPECT_TRUE(o.hover_changed);
  EXPECT_FALSE(o.hover);
  // A tap opens the note by itself, without a press before it.
  o = e->pointer(PointerKind::tap, 500, 300, false, 7, 0);
  EXPECT_EQ(o.open, "n1");
  EXPECT_TRUE(e->highlight("n0"));
  // Repeating the highlighted id reports no change.
  EXPECT_FALSE(e->highlight("n0"));
  EXPECT_TRUE(e->highlight(std::nullopt));
  // Double click on empty space resets the view (alpha 0.7).
  e->pointer(PointerKind::dblclick, 400, 100, false, 8, 0);
  EXPECT_FLOAT_EQ(e->alpha(), 0.7f);
}

TEST(Input, GestureIgnoresBadValues) {
  auto e = still_pair();
  // A copy, not a reference, so later changes to the engine's camera do not show in it.
  Camera before = e->camera();
  e->gesture(400, 300, NAN, 0, 1);
  e->gesture(400, 300, 0, 0, 0);
  e->gesture(400, 300, 0, 0, -1);
  EXPECT_EQ(e->camera().zoom, before.zoom);
  EXPECT_EQ(e->camera().target.x, before.target.x);
  // A pan moves the world with the fingers; a pinch keeps its point fixed.
  e->gesture(400, 300, 48, 0, 1);
  // The origin was at x = 400, so a pan of 48 pixels puts it at 448.
  EXPECT_NEAR(project(e->camera(), {0, 0, 0}).x, 448, 1e-3);
  // Takes the world point under the fingers before the pinch; after doubling the zoom it must
  // project to the same pixel.
  Vec3 under = unproject(e->camera(), 600, 200, 0);
  e->gesture(600, 200, 0, 0, 2);
  Projected after = project(e->camera(), under);
  EXPECT_NEAR(after.x, 600, 1e-2);
  EXPECT_NEAR(after.y, 200, 1e-2);
}

}  // namespace
}  // namespace qv::graph
