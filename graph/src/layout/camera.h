#pragma once
// The camera: one projection shared by drawing, picking, depth sorting and
// label placement. Screen points are CSS pixels of the canvas, y downward.

#include "../build/graph_load.h"
#include "../constants.h"

namespace qv::graph {

struct Camera {
  float width = 0, height = 0, dpr = 1;
  bool flat = false;
  Vec3 target;
  float yaw = 0, pitch = 0.35f;
  float zoom = 1, zoom_target = 1;
  float extent = 300;  // shown extent, eased toward extent_goal
  float extent_goal = 300;
  float spin_yaw = 0, spin_pitch = 0;  // radians per 16.7 ms after a release
  float orbit_weight = 0;

  // D = max(2.4 x extent, 720).
  float distance() const;
};

// Points nearer than this share of D in front of the eye are drawn at the
// largest scale, 1 / kNearest: the CPU's snapshot of the layout can lag a few
// frames behind a fast-moving cloud, and nothing may reach the eye.
inline constexpr float kNearest = 0.1f;

struct Projected {
  float x = 0, y = 0;
  float scale = 1;  // perspective scale, 1 in 2D
  float depth = 0;  // z2, larger is farther
};

Projected project(const Camera& camera, Vec3 p);

// The world point under screen (x, y) at camera-space depth z2.
Vec3 unproject(const Camera& camera, float x, float y, float depth);

// The zoom that fits the current extent into the canvas.
float fit_zoom(const Camera& camera, const Constants& constants);

// The start angles of a mode.
void reset_angles(Camera& camera);

// Moves the target point so that the world follows a screen movement.
void pan_by(Camera& camera, float dx, float dy);

// Sets the zoom (clamped) keeping screen point (x, y) fixed.
void zoom_about(Camera& camera, const Constants& constants, float zoom, float x, float y);

// Frames elapsed: (now - previous) clamped to [0, 250] ms, over 16.7 ms.
float elapsed_frames(double now, double previous);

// Eases value toward goal by 1 - ease^f of the gap; snaps within snap.
float ease_toward(float value, float goal, float ease, float f, float snap);

}  // namespace qv::graph
