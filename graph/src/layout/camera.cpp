/*
 * Maps world points to the screen and back, and moves the view by means of that mapping. project()
 * turns the offset from the target by yaw, then by pitch, and scales it by depth; unproject()
 * undoes the same steps in reverse, so the two must change together. Panning and zooming unproject
 * before and after a change and shift the target by the difference.
 */
#include "camera.h"

#include <algorithm>
#include <cmath>

namespace qv::graph {

float Camera::distance() const { return std::max(2.4f * extent, 720.0f); }

Projected project(const Camera& c, Vec3 p) {
  float x0 = p.x - c.target.x, y0 = p.y - c.target.y, z0 = p.z - c.target.z;
  if (c.flat) return {c.width / 2 + x0 * c.zoom, c.height / 2 + y0 * c.zoom, 1, z0};
  float cy = std::cos(c.yaw), sy = std::sin(c.yaw), cp = std::cos(c.pitch), sp = std::sin(c.pitch);
  float x1 = x0 * cy + z0 * sy;
  float z1 = -x0 * sy + z0 * cy;
  float y2 = y0 * cp - z1 * sp;
  float z2 = y0 * sp + z1 * cp;
  float d = c.distance();
  // The floor keeps the divisor positive for points at or behind the eye: with d = 720 and z2 =
  // -720 it is 72, so the scale stops at 10.
  float scale = d / std::max(d + z2, kNearest * d);
  return {c.width / 2 + x1 * c.zoom * scale, c.height / 2 + y2 * c.zoom * scale, scale, z2};
}

Vec3 unproject(const Camera& c, float x, float y, float depth) {
  if (c.flat) {
    return {c.target.x + (x - c.width / 2) / c.zoom, c.target.y + (y - c.height / 2) / c.zoom,
            c.target.z + depth};
  }
  float d = c.distance();
  float scale = d / std::max(d + depth, kNearest * d);
  float x1 = (x - c.width / 2) / (c.zoom * scale);
  float y2 = (y - c.height / 2) / (c.zoom * scale);
  float cy = std::cos(c.yaw), sy = std::sin(c.yaw), cp = std::cos(c.pitch), sp = std::sin(c.pitch);
  float y0 = y2 * cp + depth * sp;
  float z1 = -y2 * sp + depth * cp;
  float x0 = x1 * cy - z1 * sy;
  float z0 = x1 * sy + z1 * cy;
  return {c.target.x + x0, c.target.y + y0, c.target.z + z0};
}

float fit_zoom(const Camera& c, const Constants& k) {
  if (c.width <= 0 || c.height <= 0) return 1;
  float e = c.extent;
  float rho = e;
  if (!c.flat) {
    float d = c.distance();
    // In perspective a sphere's outline is wider than its radius: e = 300 and d = 720 give about
    // 330.
    rho = e * d / std::sqrt(std::max(d * d - e * e, 1e-3f));
  }
  float z = k.fit_fill * (std::min(c.width, c.height) / 2 - k.fit_margin) / (rho + k.fit_allowance);
  return std::clamp(z, k.zoom_min, k.zoom_max);
}

void reset_angles(Camera& c) {
  c.yaw = 0;
  c.pitch = c.flat ? 0 : 0.35f;
  c.spin_yaw = c.spin_pitch = 0;
}

void pan_by(Camera& c, float dx, float dy) {
  Vec3 a = unproject(c, c.width / 2, c.height / 2, 0);
  Vec3 b = unproject(c, c.width / 2 + dx, c.height / 2 + dy, 0);
  c.target = {c.target.x - (b.x - a.x), c.target.y - (b.y - a.y), c.target.z - (b.z - a.z)};
}

void zoom_about(Camera& c, const Constants& k, float zoom, float x, float y) {
  zoom = std::clamp(zoom, k.zoom_min, k.zoom_max);
  // Must be taken before the zoom changes; the difference from the later point is what the target
  // has to absorb.
  Vec3 before = unproject(c, x, y, 0);
  c.zoom = c.zoom_target = zoom;
  Vec3 after = unproject(c, x, y, 0);
  c.target = {c.target.x + before.x - after.x, c.target.y + before.y - after.y,
              c.target.z + before.z - after.z};
}

float elapsed_frames(double now, double previous) {
  return static_cast<float>(std::clamp(now - previous, 0.0, 250.0) / 16.7);
}

float ease_toward(float value, float goal, float ease, float f, float snap) {
  // The power makes easing independent of frame rate: with ease 0.9, f = 2 covers 0.19 of the gap,
  // the same as two calls with f = 1.
  float next = value + (goal - value) * (1 - std::pow(ease, f));
  return std::fabs(goal - next) < snap ? goal : next;
}

}  // namespace qv::graph
