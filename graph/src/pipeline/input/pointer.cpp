// Pointer and gesture input: picking, node drags with pins, turning and
// panning the view, the spin after release, taps, double clicks and the wheel.

#include <algorithm>
#include <cmath>

#include "../../engine.h"
#include "../../hover/pick.h"

namespace qv::graph {

// Handles one pointer event and reports the hover and any node to open; during a build it returns
// an empty outcome. A down event records in press_ whether a node or the view was grabbed, later
// moves act on that, and up or cancel clears it. Hits are tested against the positions drawn at
// now_, so they match the picture and not the bare layout.
PointerOutcome Engine::pointer(PointerKind kind, float x, float y, bool alt, double time,
                               float wheel) {
  PointerOutcome out;
  if (build_.active) return out;
  std::vector<Vec3> drawn = drawn_positions(now_);
  auto hit_test = [&] { return pick(camera_, graph_.nodes, drawn, x, y); };
  auto report_hover = [&](std::optional<uint32_t> node) { out.hover_changed = set_hover(node); };
  Camera& c = camera_;
  switch (kind) {
    case PointerKind::down: {
      c.spin_yaw = c.spin_pitch = 0;
      std::optional<uint32_t> hit = hit_test();
      press_x_ = last_x_ = x;
      press_y_ = last_y_ = y;
      last_move_time_ = time;
      dragged_ = false;
      if (hit) {
        press_ = Press::node;
        held_ = *hit;
        Node& node = graph_.nodes[held_];
        node.pinned = true;
        node.fixed = node.pos;
        // A pointer gives just x and y, so the drag keeps the node at the depth it had when
        // pressed.
        held_depth_ = project(c, node.pos).depth;
        alpha_target_ = 0.3f;
        report_hover(hit);
      } else {
        press_ = Press::view;
        // In 3D, alt inverts the mode: the view pans when exactly one of alt and pan_mode_ is set.
        panning_ = c.flat || (alt != pan_mode_);
      }
      break;
    }
    case PointerKind::move: {
      float dx = x - last_x_, dy = y - last_y_;
      // At least 1 ms, so that two events with the same time do not divide by zero below.
      double dt = std::max(time - last_move_time_, 1.0);
      if (press_ == Press::node) {
        // Up to 3 pixels of movement still count as a click; once set, the flag stays even if the
        // pointer comes back.
        if (std::fabs(x - press_x_) + std::fabs(y - press_y_) > 3) dragged_ = true;
        if (dragged_) graph_.nodes[held_].fixed = unproject(c, x, y, held_depth_);
      } else if (press_ == Press::view) {
        if (panning_) {
          pan_by(c, dx, dy);
        } else {
          float dyaw = -0.005f * dx, dpitch = 0.005f * dy;
          c.yaw += dyaw;
          c.pitch = std::clamp(c.pitch + dpitch, constants_.pitch_min, constants_.pitch_max);
          // Converts this move to radians per 16.7 ms and blends it in to smooth jitter: 10 pixels
          // in 8.35 ms turn by -0.05, which is -0.1 per frame, and from rest the spin becomes
          // -0.06.
          float per_frame = static_cast<float>(16.7 / dt);
          c.spin_yaw = 0.4f * c.spin_yaw + 0.6f * dyaw * per_frame;
          c.spin_pitch = 0.4f * c.spin_pitch + 0.6f * dpitch * per_frame;
        }
      } else {
        report_hover(hit_test());
      }
      last_x_ = x;
      last_y_ = y;
      last_move_time_ = time;
      break;
    }
    case PointerKind::up:
    case PointerKind::cancel: {
      if (press_ == Press::node) {
        graph_.nodes[held_].pinned = false;
        alpha_target_ = 0;
        if (dragged_) {
          alpha_ = std::max(alpha_, 0.3f);
        } else if (kind == PointerKind::up) {
          selected_ = held_;
          out.open = graph_.nodes[held_].id;
        }
      } else if (press_ == Press::view) {
        // A pointer that rested before release leaves the view still.
        if (panning_ || time - last_move_time_ > 80) c.spin_yaw = c.spin_pitch = 0;
      }
      press_ = Press::none;
      break;
    }
    case PointerKind::tap: {
      std::optional<uint32_t> hit = hit_test();
      if (hit) {
        selected_ = *hit;
        out.open = graph_.nodes[*hit].id;
      }
      report_hover(hit);
      break;
    }
    case PointerKind::leave:
      report_hover(std::nullopt);
      break;
    case PointerKind::dblclick:
      if (!hit_test()) reset_view();
      break;
    case PointerKind::wheel:
      // The exponential makes equal wheel steps equal ratios: 100 multiplies the target by about
      // 0.89, and -100 undoes it unless a limit was hit.
      c.zoom_target = std::clamp(c.zoom_target * std::exp(-0.0012f * wheel), constants_.zoom_min,
                                 constants_.zoom_max);
      break;
  }
  if (hovered_) out.hover = graph_.nodes[*hovered_].id;
  dirty_ = true;
  return out;
}

void Engine::gesture(float x, float y, float dx, float dy, float scale) {
  if (build_.active) return;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(dx) || !std::isfinite(dy) ||
      !std::isfinite(scale) || scale <= 0) {
    return;
  }
  // The gesture takes over from a running press, so the held node must be unpinned here; a later
  // up event finds no press and opens nothing.
  if (press_ == Press::node) {
    graph_.nodes[held_].pinned = false;
    alpha_target_ = 0;
  }
  press_ = Press::none;
  camera_.spin_yaw = camera_.spin_pitch = 0;
  if (dx != 0 || dy != 0) pan_by(camera_, dx, dy);
  if (scale != 1) zoom_about(camera_, constants_, scale * camera_.zoom, x, y);
  dirty_ = true;
}

}  // namespace qv::graph
