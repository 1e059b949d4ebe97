/*
 * Checks the camera's arithmetic against values worked out by hand: projection and its inverse,
 * the zoom that fits the graph, and frame-rate independent easing. The clamping and wheel tests go
 * through a whole engine instead, sending it pointer events and reading its camera back.
 */
#include "layout/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.h"

namespace qv::graph {
namespace {

TEST(Camera, Projection) {
  Camera c;
  c.width = 800;
  c.height = 600;
  c.extent = 300;  // D = 720
  c.zoom = 1;
  struct Case {
    bool flat;
    float yaw, pitch;
    Vec3 p;
    float x, y, scale;
  } cases[] = {
      {false, 0, 0, {0, 0, 0}, 400, 300, 1},
      {false, 0, 0, {100, 0, 0}, 500, 300, 1},
      {false, 0, 0, {0, 0, 720}, 400, 300, 0.5f},  // twice as far: half size
      {false, 0, 0, {100, 50, 720}, 450, 325, 0.5f},
      {false, std::numbers::pi_v<float> / 2, 0, {0, 0, 100}, 500, 300, 1},
      {false, 0, std::numbers::pi_v<float> / 2, {0, 100, 0}, 400, 300, 720.0f / 820},
      {true, 1, 1, {100, -50, 999}, 500, 250, 1},  // 2D ignores angles and depth
  };
  // For {100, 50, 720} the scale is 720 / (720 + 720) = 0.5, so the offsets halve to 50 and 25
  // from the centre (400, 300). A quarter turn of yaw moves z onto the screen's x axis; one of
  // pitch turns y into depth.
  for (const Case& k : cases) {
    c.flat = k.flat;
    c.yaw = k.yaw;
    c.pitch = k.pitch;
    Projected p = project(c, k.p);
    EXPECT_NEAR(p.x, k.x, 1e-3) << k.p.x << "," << k.p.y << "," << k.p.z;
    EXPECT_NEAR(p.y, k.y, 1e-3);
    EXPECT_NEAR(p.scale, k.scale, 1e-4);
  }
}

TEST(Camera, UnprojectInvertsProject) {
  Camera c;
  c.width = 640;
  c.height = 480;
  c.yaw = 0.7f;
  c.pitch = 0.4f;
  c.zoom = 1.6f;
  c.target = {10, -20, 5};
  Vec3 p{120, -80, 45};
  Projected s = project(c, p);
  // The depth from project is needed to undo the perspective; x and y alone would only give a ray.
  Vec3 back = unproject(c, s.x, s.y, s.depth);
  EXPECT_NEAR(back.x, p.x, 1e-2);
  EXPECT_NEAR(back.y, p.y, 1e-2);
  EXPECT_NEAR(back.z, p.z, 1e-2);
}

TEST(Camera, FitZoom) {
  Constants k = constants_for(Layout::spring, 1);
  Camera c;
  c.width = 800;
  c.height = 600;
  c.extent = 300;
  c.flat = true;
  // Half the shorter side is 300: 0.92 * 260 / 308 is about 0.777.
  EXPECT_NEAR(fit_zoom(c, k), 0.92f * (300 - 40) / (300 + 8), 1e-4);
  c.flat = false;  // apparent radius E * D / sqrt(D^2 - E^2) with D = 720
  // Perspective makes the ball look larger: rho is about 330 instead of 300, so the zoom drops to
  // about 0.708.
  float rho = 300 * 720 / std::sqrt(720.0f * 720 - 300 * 300);
  EXPECT_NEAR(fit_zoom(c, k), 0.92f * 260 / (rho + 8), 1e-4);
  // An empty canvas gives the neutral zoom 1.
  c.width = 0;
  EXPECT_EQ(fit_zoom(c, k), 1);
  c.width = 100000;
  c.height = 100000;
  EXPECT_EQ(fit_zoom(c, k), k.zoom_max);
}

TEST(Camera, ZoomAndPitchStayClamped) {
  auto e = testing::engine_for(testing::star(10));
  for (int i = 0; i < 50; ++i) e->pointer(PointerKind::wheel, 400, 300, false, i, -2000);
  // The wheel is checked on zoom_target, while the gesture below is checked on zoom itself,
  // without a frame in between.
  EXPECT_FLOAT_EQ(e->camera().zoom_target, 6);
  for (int i = 0; i < 50; ++i) e->pointer(PointerKind::wheel, 400, 300, false, i, 2000);
  EXPECT_FLOAT_EQ(e->camera().zoom_target, 0.15f);
  e->gesture(400, 300, 0, 0, 1000);
  EXPECT_FLOAT_EQ(e->camera().zoom, 6);

  // Turning far down and far up: pitch stays in [0.08, 1.3].
  e->pointer(PointerKind::down, 5, 5, false, 0, 0);
  e->pointer(PointerKind::move, 5, 2000, false, 16, 0);
  EXPECT_FLOAT_EQ(e->camera().pitch, 1.3f);
  e->pointer(PointerKind::move, 5, -3000, false, 32, 0);
  EXPECT_FLOAT_EQ(e->camera().pitch, 0.08f);
  e->pointer(PointerKind::up, 5, -3000, false, 48, 0);
  e->orbit(0, 9);
  EXPECT_FLOAT_EQ(e->camera().pitch, 1.3f);
}

TEST(Camera, WheelStep) {
  auto e = testing::engine_for(testing::star(10));
  float before = e->camera().zoom_target;
  e->pointer(PointerKind::wheel, 0, 0, false, 0, -200);
  // The ratio makes the check independent of the starting zoom; 200 wheel units give an exponent
  // of 0.24.
  EXPECT_NEAR(e->camera().zoom_target / before, std::exp(0.24f), 1e-4);  // about 27 % in
}

TEST(Camera, ElapsedFramesAndEasing) {
  EXPECT_NEAR(elapsed_frames(1016.7, 1000), 1, 1e-6);
  // A gap of 1000 ms counts as 250 ms, about 15 frames; a clock running backwards counts as none.
  EXPECT_NEAR(elapsed_frames(2000, 1000), 250 / 16.7, 1e-4);
  EXPECT_EQ(elapsed_frames(900, 1000), 0);
  // One frame keeps 0.8 of the distance, so 0 moves to 0.2. Below, the remaining 0.003 is under
  // the 0.004 threshold and snaps to the goal.
  EXPECT_NEAR(ease_toward(0, 1, 0.8f, 1, 0.004f), 0.2f, 1e-6);
  EXPECT_EQ(ease_toward(0.997f, 1, 0.8f, 1, 0.004f), 1);
}

}  // namespace
}  // namespace qv::graph
