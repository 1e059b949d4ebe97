/*
 * Runs the graph view: it owns the node and link records, lets the ticker move the nodes and
 * composes the scene that an optional renderer paints. Control passes through frame(), which takes
 * over new positions, reveals nodes of a running build, pushes per-node state, ticks while the
 * layout is warm, eases camera and hover, and composes only when dirty_ is set. alpha_ is the
 * layout's heat, raised by changes and cooled by each tick. hovered_ and selected_ are indices
 * into graph_.nodes, so whatever replaces or reorders the nodes must remap or drop them.
 */
#include "engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "pipeline/labels/labels.h"
#include "sort/build_order.h"
#include "sort/depth_sort.h"
#include "text/atlas.h"

namespace qv::graph {

Engine::Engine(float width, float height, const Constants& constants,
               std::unique_ptr<Ticker> ticker, std::unique_ptr<Renderer> renderer)
    : constants_(constants), ticker_(std::move(ticker)), renderer_(std::move(renderer)) {
  camera_.width = width;
  camera_.height = height;
  // Size, extent and angles are filled in before fit_zoom is handed the camera.
  camera_.extent = camera_.extent_goal = constants_.ball_min;
  reset_angles(camera_);
  camera_.zoom = camera_.zoom_target = fit_zoom(camera_, constants_);
  caps_ = capacities_for(0, 0);
  upload();
}

void Engine::resize(float width, float height, float dpr) {
  camera_.width = width;
  camera_.height = height;
  camera_.dpr = dpr > 0 ? dpr : 1;
  if (renderer_) {
    // The camera keeps CSS pixels and only the renderer gets device pixels: a width of 800 at dpr
    // 1.5 becomes 1200.
    renderer_->resize(static_cast<uint32_t>(std::lround(width * camera_.dpr)),
                      static_cast<uint32_t>(std::lround(height * camera_.dpr)));
  }
  dirty_ = true;
}

void Engine::set_palette(const float colors[20], bool wipe) {
  if (wipe) {
    // The current colours must be saved before they are overwritten below. The edge starts at
    // minus infinity, so the old palette covers the whole view until set_wipe moves it.
    std::copy(palette_, palette_ + 20, old_palette_);
    wiping_ = true;
    wipe_edge_ = -INFINITY;
  }
  std::copy(colors, colors + 20, palette_);
  dirty_ = true;
}

void Engine::set_wipe(float edge) {
  wipe_edge_ = edge;
  dirty_ = true;
}

void Engine::end_wipe() {
  wiping_ = false;
  dirty_ = true;
}

void Engine::set_effects(const Effects& effects, bool lite, bool calm, bool reduced_motion) {
  effects_ = effects;
  lite_ = lite;
  calm_ = calm;
  reduced_motion_ = reduced_motion;
  dirty_ = true;
}

void Engine::set_constants(const Constants& constants) {
  constants_ = constants;
  // Radii and link lengths are written into graph_ first, since upload then hands those records to
  // the ticker.
  apply_constants(graph_, constants_);
  upload();
  alpha_ = std::max(alpha_, 0.5f);
  dirty_ = true;
}

void Engine::upload() {
  caps_ = capacities_for(node_count(), link_count(), caps_);
  ticker_->load(graph_, caps_);
  // During a build only the revealed prefix is simulated. The highlights are resized to match the
  // links, which update_hover relies on, and so fade in again from 0.
  sim_nodes_ = build_.active ? build_.shown : node_count();
  link_hl_.assign(graph_.links.size(), 0);
}

Sim Engine::current_sim(float kick) const {
  Sim s = make_sim(graph_, constants_, alpha_, camera_.flat, kick, caps_.hash_size);
  // make_sim counts the whole graph; this narrows the tick to the revealed nodes, while the ball
  // radius stays that of the full graph.
  s.node_count = sim_nodes_;
  return s;
}

void Engine::tick_once() {
  // Closes a fixed share of the gap to the target: from 1 towards 0, one tick gives about 0.977
  // and 300 ticks give 0.001.
  alpha_ += (alpha_target_ - alpha_) * kAlphaDecay;
  ticker_->tick(current_sim(kick_));
  // A kick acts on a single tick.
  kick_ = 0;
  ticked_ = true;
  ticker_->snapshot(graph_);
}

void Engine::set_graph(const GraphLoad& load) {
  std::optional<std::string> hover_id, selected_id;
  // Indices do not survive the load, so hover and selection are carried across by id and cleared
  // if the id is gone. The known ids, too, must be collected before load_graph replaces the nodes.
  if (hovered_) hover_id = graph_.nodes[*hovered_].id;
  if (selected_) selected_id = graph_.nodes[*selected_].id;
  std::unordered_map<std::string, bool> known;
  for (const Node& n : graph_.nodes) known.emplace(n.id, true);
  // Cleared before upload, which would otherwise simulate only the prefix of the abandoned build.
  build_ = Build{};
  press_ = Press::none;
  load_graph(graph_, load, constants_);
  bool any_new = false;
  std::unordered_map<std::string, uint32_t> index;
  for (uint32_t i = 0; i < graph_.nodes.size(); ++i) {
    index.emplace(graph_.nodes[i].id, i);
    any_new = any_new || !known.count(graph_.nodes[i].id);
  }
  auto find = [&](const std::optional<std::string>& id) -> std::optional<uint32_t> {
    if (!id) return std::nullopt;
    auto it = index.find(*id);
    return it == index.end() ? std::nullopt : std::optional<uint32_t>(it->second);
  };
  hovered_ = find(hover_id);
  selected_ = find(selected_id);
  upload();
  // Only an unknown id reheats the layout; reloading the same nodes, or fewer of them, leaves
  // alpha_ as it was.
  if (any_new) alpha_ = 1;
  if (load.settle_ms > 0) {
    // Synchronous ticks are timed; queued GPU ticks are counted at the
    // device's recent cost (a few probing ticks while it is unknown).
    auto start = std::chrono::steady_clock::now();
    const double cost = ticker_->tick_cost_ms();
    // A budget of 100 ms at 4 ms a tick allows 25 ticks. A cost of 0 sets no count, leaving the
    // clock and alpha_ to end the loop; with a target of 0, alpha_ falls from 1 to 0.02 in about
    // 170 ticks.
    const double limit = cost > 0   ? load.settle_ms / cost
                         : cost < 0 ? 12
                                    : std::numeric_limits<double>::infinity();
    push_dyn(now_);
    for (int ticks = 0;
         alpha_ > 0.02f && ticks < limit &&
         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                 .count() < load.settle_ms;
         ++ticks) {
      tick_once();
    }
  }
  refresh_extent();
  // The extent jumps to its goal here instead of easing, and does so before fit_zoom gets the
  // camera.
  camera_.extent = camera_.extent_goal;
  if (load.reset_view) {
    camera_.target = {};
    reset_angles(camera_);
    camera_.zoom = camera_.zoom_target = fit_zoom(camera_, constants_);
  }
  dirty_ = true;
}

// Sets only the goal, which update_camera eases towards. Hidden nodes do not count, a position
// that is not finite is passed over so it cannot blow up the view, and ball_min is the floor for
// an empty graph.
void Engine::refresh_extent() {
  float e = constants_.ball_min;
  for (const Node& n : graph_.nodes) {
    if (!n.visible) continue;
    float r = std::sqrt(n.pos.x * n.pos.x + n.pos.y * n.pos.y + n.pos.z * n.pos.z) + n.radius;
    if (std::isfinite(r)) e = std::max(e, r);
  }
  camera_.extent_goal = e;
}

void Engine::set_mode(bool flat) {
  if (build_.active) return;
  camera_.flat = flat;
  // The kick waits for the next tick, and alpha_ is raised below so that frame() will run one.
  kick_ = flat ? 0 : 0.15f;
  reset_angles(camera_);
  camera_.zoom_target = fit_zoom(camera_, constants_);
  alpha_ = std::max(alpha_, 0.6f);
  dirty_ = true;
}

void Engine::unpin_all() {
  for (Node& n : graph_.nodes) n.pinned = false;
  press_ = Press::none;
}

void Engine::reset_view() {
  if (build_.active) return;
  camera_.target = {};
  reset_angles(camera_);
  camera_.zoom_target = fit_zoom(camera_, constants_);
  unpin_all();
  // Set outright, not as a minimum, so a hotter layout is cooled to 0.7 as well.
  alpha_ = 0.7f;
  dirty_ = true;
}

void Engine::orbit(float yaw, float pitch) {
  camera_.yaw = yaw;
  camera_.pitch =
      camera_.flat ? pitch : std::clamp(pitch, constants_.pitch_min, constants_.pitch_max);
  dirty_ = true;
}

// The bob is added to a copy, so it never feeds back into the simulation. Each axis has its own
// rate and share of the phase, which keeps nodes from swaying in step.
std::vector<Vec3> Engine::drawn_positions(double now) const {
  std::vector<Vec3> out(graph_.nodes.size());
  bool bob = !calm_;
  float t = static_cast<float>(now / 1000);
  for (size_t i = 0; i < graph_.nodes.size(); ++i) {
    const Node& n = graph_.nodes[i];
    out[i] = n.pos;
    if (bob) {
      out[i].x += std::sin(0.7f * t + n.phase) * constants_.bob_x;
      out[i].y += std::sin(0.9f * t + 1.7f * n.phase) * constants_.bob_y;
      out[i].z += std::cos(0.6f * t + 0.6f * n.phase) * constants_.bob_z;
    }
  }
  return out;
}

std::vector<bool> Engine::neighbourhood(std::optional<uint32_t> node) const {
  std::vector<bool> near(graph_.nodes.size(), false);
  if (!node) return near;
  near[*node] = true;
  const Adjacency& adj = graph_.adjacency;
  for (uint32_t k = adj.offsets[*node]; k < adj.offsets[*node + 1]; ++k) {
    const Link& l = graph_.links[adj.links[k]];
    if (!l.visible) continue;
    // Marking both ends saves working out which one is the neighbour; the node itself is already
    // marked.
    near[l.source] = near[l.target] = true;
  }
  return near;
}

bool Engine::set_hover(std::optional<uint32_t> node) {
  if (node == hovered_) return false;
  hovered_ = node;
  dirty_ = true;
  return true;
}

// An id that is unknown or belongs to a hidden node clears the hover, just as no id does.
bool Engine::highlight(const std::optional<std::string>& id) {
  std::optional<uint32_t> node;
  if (id) {
    for (uint32_t i = 0; i < graph_.nodes.size(); ++i) {
      if (graph_.nodes[i].id == *id && graph_.nodes[i].visible) node = i;
    }
  }
  return set_hover(node);
}

void Engine::update_hover(float f) {
  std::vector<bool> near = neighbourhood(hovered_);
  auto ease = [&](float v, float goal) {
    // In lite mode values jump straight to their goal. Otherwise a repaint is requested only while
    // a value still moves, so a settled hover lets the view rest.
    if (lite_) return goal;
    float next = ease_toward(v, goal, constants_.hover_ease, f, 0.004f);
    if (next != v) dirty_ = true;
    return next;
  };
  float before = focus_;
  focus_ = ease(focus_, hovered_ ? 1.0f : 0.0f);
  if (before != focus_) dirty_ = true;
  for (uint32_t i = 0; i < graph_.nodes.size(); ++i) {
    Node& n = graph_.nodes[i];
    n.hot = ease(n.hot, hovered_ && *hovered_ == i ? 1.0f : 0.0f);
    // With nothing hovered every node heads back to fully lit; otherwise only the hovered node and
    // its visible neighbours do.
    n.lit = ease(n.lit, !hovered_ || near[i] ? 1.0f : 0.0f);
  }
  for (uint32_t k = 0; k < graph_.links.size(); ++k) {
    const Link& l = graph_.links[k];
    bool touches = hovered_ && (l.source == *hovered_ || l.target == *hovered_);
    link_hl_[k] = ease(link_hl_[k], touches ? 1.0f : 0.0f);
    graph_.links[k].hl = link_hl_[k];
  }
}

void Engine::push_dyn(double now) {
  std::vector<NodeDyn> dyn(graph_.nodes.size());
  for (size_t i = 0; i < graph_.nodes.size(); ++i) {
    Node& n = graph_.nodes[i];
    // Runs from 0 to 1 over pop_ms after the reveal: 260 ms of 520 give 0.5. The far-past default
    // gives 1, even for a node still hidden in a build, so visibility is tested separately below.
    n.pop = static_cast<float>(std::clamp((now - n.revealed_at) / constants_.pop_ms, 0.0, 1.0));
    NodeDyn& d = dyn[i];
    d.pop = n.visible ? n.pop : 0;
    d.hot = effects_.node_highlights ? n.hot : 0;
    // Dimming needs both a focus and an unlit node: focus 0.5 with lit 0 gives 0.5, while a lit
    // node stays at 0.
    d.dim = focus_ * (1 - n.lit);
    d.hl = n.lit;
    d.pinned = n.pinned ? 1 : 0;
    d.fx = n.fixed.x;
    d.fy = n.fixed.y;
    d.fz = n.fixed.z;
  }
  ticker_->upload_dyn(dyn);
}

void Engine::update_camera(double now, float f) {
  Camera& c = camera_;
  refresh_extent();
  if (std::fabs(c.extent_goal - c.extent) > 0.01f) {
    // The gap left after f frames is extent_ease to the power f, so one step of f = 2 lands where
    // two steps of f = 1 do. At f = 1 a gap of 100 shrinks to 8. The snap below ends the easing
    // exactly.
    c.extent += (c.extent_goal - c.extent) * (1 - std::pow(constants_.extent_ease, f));
    if (std::fabs(c.extent_goal - c.extent) <= 0.01f) c.extent = c.extent_goal;
  }
  if (build_.fly) {
    double t = std::clamp((now - build_.fly_start) / build_.fly_ms, 0.0, 1.0);
    // Eases out with a cube: halfway through the flight, e is already 1 - 0.125 = 0.875.
    float e = static_cast<float>(1 - std::pow(1 - t, 3));
    // Recomputed each frame because the extent changes while nodes appear. Writing zoom_target
    // along with zoom prevents a jump when the flight ends.
    build_.fly_zoom_to = fit_zoom(c, constants_);
    c.zoom = c.zoom_target = build_.fly_zoom_from + (build_.fly_zoom_to - build_.fly_zoom_from) * e;
    // At e = 0 this is the yaw that start_build set, 1.1 short of the final one.
    c.yaw = build_.fly_yaw_to - 1.1f * (1 - e);
    if (t >= 1) build_.fly = false;
  } else {
    c.zoom = ease_toward(c.zoom, c.zoom_target, constants_.zoom_ease, f, 0.0005f);
  }
  // Spin left over from a gesture runs only while nothing is pressed. It is cut to exact zero once
  // tiny, so the camera stops changing and repaints can stop.
  if (press_ == Press::none && (c.spin_yaw != 0 || c.spin_pitch != 0)) {
    c.yaw += c.spin_yaw * f;
    if (!c.flat) {
      c.pitch = std::clamp(c.pitch + c.spin_pitch * f, constants_.pitch_min, constants_.pitch_max);
    }
    float decay = std::pow(constants_.spin_decay, f);
    c.spin_yaw *= decay;
    c.spin_pitch *= decay;
    if (std::fabs(c.spin_yaw) < 1e-5f && std::fabs(c.spin_pitch) < 1e-5f) {
      c.spin_yaw = c.spin_pitch = 0;
    }
  }
  bool idle = !c.flat && effects_.idle_motion && !reduced_motion_ && !calm_;
  bool busy = press_ != Press::none || hovered_.has_value() || build_.fly;
  float goal = idle && !busy ? 1.0f : 0.0f;
  // The idle orbit fades in and out through this weight, closing 7% of the gap at f = 1, instead
  // of starting or stopping abruptly.
  c.orbit_weight += (goal - c.orbit_weight) * (1 - std::pow(0.93f, f));
  if (c.orbit_weight < 1e-4f && goal == 0) c.orbit_weight = 0;
  if (!c.flat) c.yaw += c.orbit_weight * constants_.orbit_speed * f;
}

FrameOutcome Engine::frame(double now, bool hidden) {
  // Results can arrive after the tick that asked for them, so positions are collected here as well
  // as in tick_once.
  if (ticker_->snapshot(graph_)) dirty_ = true;
  if (ticker_->behind()) {
    // The device is still busy with earlier frames: skip this one. The
    // next frame's elapsed time covers the skipped one.
    FrameOutcome out;
    out.building = build_.active;
    if (hovered_) out.hover = graph_.nodes[*hovered_].id;
    for (const Node& n : graph_.nodes) out.nodes += n.visible ? 1 : 0;
    for (const Link& l : graph_.links) out.links += l.visible ? 1 : 0;
    return out;
  }
  // The first frame has no predecessor and counts as one. The early return above leaves prev_now_
  // alone, so skipped time is included.
  float f = have_now_ ? elapsed_frames(now, prev_now_) : 1;
  have_now_ = true;
  prev_now_ = now_ = now;
  // The reveal comes before push_dyn so that a new node's state is in place, and push_dyn before
  // the tick so that the tick sees current pins.
  advance_build(now);
  push_dyn(now);
  // A target above 0 keeps the layout ticking even when alpha_ has gone cold.
  if (alpha_target_ > 0 || alpha_ >= kAlphaMin) {
    tick_once();
    dirty_ = true;
  }
  update_camera(now, f);
  update_hover(f);

  FrameOutcome out;
  out.building = build_.active;
  if (hovered_) out.hover = graph_.nodes[*hovered_].id;
  for (const Node& n : graph_.nodes) out.nodes += n.visible ? 1 : 0;
  for (const Link& l : graph_.links) out.links += l.visible ? 1 : 0;
  // A hidden view still simulates and eases, but dirty_ stays set, so the first visible frame
  // paints the changes.
  if (hidden) return out;

  const Camera& c = camera_;
  const Camera& d = drawn_camera_;
  // Anything that moves without setting dirty_ is caught here: bobbing, a wipe, a build, and the
  // pop and link growth after the last reveal, which with the defaults last 600 + 40 ms. Comparing
  // with the last drawn camera catches every easing of the view.
  if (!calm_ || wiping_ || build_.active ||
      now - build_.last_reveal < std::max(constants_.pop_ms, constants_.link_ms) + 40 ||
      c.zoom != d.zoom || c.yaw != d.yaw || c.pitch != d.pitch || c.extent != d.extent ||
      c.target.x != d.target.x || c.target.y != d.target.y || c.target.z != d.target.z ||
      c.width != d.width || c.height != d.height || c.flat != d.flat) {
    dirty_ = true;
  }
  if (dirty_) {
    compose_scene(now);
    if (renderer_) {
      renderer_->draw(scene_);
      out.painted = true;
    }
    drawn_camera_ = camera_;
    dirty_ = false;
  }
  return out;
}

namespace {
ViewUniform view_of(const Camera& c, const Constants& k, const float palette[20]) {
  ViewUniform v;
  v.width = c.width;
  v.height = c.height;
  v.dpr = c.dpr;
  v.zoom = c.zoom;
  v.tx = c.target.x;
  v.ty = c.target.y;
  v.tz = c.target.z;
  v.distance = c.distance();
  v.cos_yaw = std::cos(c.yaw);
  v.sin_yaw = std::sin(c.yaw);
  v.cos_pitch = std::cos(c.pitch);
  v.sin_pitch = std::sin(c.pitch);
  v.flat = c.flat ? 1 : 0;
  v.grid_y = c.extent + k.grid_gap;
  v.grid_radius = c.extent;
  for (int i = 0; i < 5; ++i) {
    v.palette[i] = {palette[4 * i], palette[4 * i + 1], palette[4 * i + 2], palette[4 * i + 3]};
  }
  return v;
}
}  // namespace

void Engine::compose_scene(double now) {
  FrameScene& s = scene_;
  s.view = view_of(camera_, constants_, palette_);
  s.view.time = static_cast<float>(now / 1000);
  s.view.focus = focus_;
  s.view.lite = lite_ ? 1 : 0;
  s.view.bob = calm_ ? 0 : 1;
  s.view.gradient = effects_.gradient_lines ? 1 : 0;
  s.view.highlights = effects_.node_highlights ? 1 : 0;
  s.view.glow_all = effects_.glow_all_lines ? 1 : 0;
  s.view.animated = effects_.animated_lines ? 1 : 0;
  s.view.hovered = hovered_ ? static_cast<float>(*hovered_) : -1;
  s.view.node_count = static_cast<float>(graph_.nodes.size());
  s.view.link_count = static_cast<float>(graph_.links.size());
  // Replaces the infinite starting edge with a finite number for the uniform.
  s.view.wipe_edge = std::clamp(wipe_edge_, -1e6f, 1e6f);
  s.wiping = wiping_;
  s.view.wipe_side = wiping_ ? 1 : 0;
  if (wiping_) {
    // Copied once the other fields are final, so the two views differ only in wipe side and
    // palette.
    s.old_view = s.view;
    s.old_view.wipe_side = -1;
    for (int i = 0; i < 5; ++i) {
      s.old_view.palette[i] = {old_palette_[4 * i], old_palette_[4 * i + 1],
                               old_palette_[4 * i + 2], old_palette_[4 * i + 3]};
    }
  }
  s.grid = effects_.floor_grid && !camera_.flat;

  std::vector<Vec3> drawn = drawn_positions(now);
  std::vector<Projected> proj(drawn.size());
  for (size_t i = 0; i < drawn.size(); ++i) proj[i] = project(camera_, drawn[i]);

  // Hidden links keep a record too, so that index k means the same link here as in graph_.links.
  s.link_dyn.assign(graph_.links.size(), LinkDyn{});
  std::vector<uint32_t> items;
  std::vector<float> depths;
  items.reserve(graph_.nodes.size() + graph_.links.size());
  for (uint32_t k = 0; k < graph_.links.size(); ++k) {
    const Link& l = graph_.links[k];
    LinkDyn& ld = s.link_dyn[k];
    ld.visible = l.visible ? 1 : 0;
    ld.hl = l.hl;
    ld.grow = static_cast<float>(std::clamp((now - l.revealed_at) / constants_.link_ms, 0.0, 1.0));
    // Equal reveal times, as in a graph that was never built up, count the source as the older
    // end.
    ld.target_older =
        graph_.nodes[l.target].revealed_at < graph_.nodes[l.source].revealed_at ? 1 : 0;
    // Hidden links and self-links get no item to draw. items and depths must be pushed in pairs,
    // because the sort returns positions shared by both.
    if (!l.visible || l.source == l.target) continue;
    items.push_back(k | kLinkItem);
    depths.push_back((proj[l.source].depth + proj[l.target].depth) / 2);
  }
  for (uint32_t i = 0; i < graph_.nodes.size(); ++i) {
    if (!graph_.nodes[i].visible) continue;
    items.push_back(i);
    // Nodes sit just in front of links at the same depth.
    depths.push_back(proj[i].depth - 0.5f);
  }
  std::vector<uint32_t> order = depth_sort(depths, constants_.depth_buckets);
  s.order.resize(order.size());
  // The sort yields positions in depths; this turns them back into node and link items.
  for (size_t k = 0; k < order.size(); ++k) s.order[k] = items[order[k]];

  s.glow.clear();
  for (uint32_t k = 0; k < graph_.links.size(); ++k) {
    const Link& l = graph_.links[k];
    // A link stays in the glow list until its highlight has faded to 0, not just while its node is
    // hovered.
    if (l.visible && (l.hl > 0 || effects_.glow_all_lines) && l.source != l.target) {
      s.glow.push_back(k | kLinkItem);
    }
  }
  for (uint32_t i = 0; i < graph_.nodes.size(); ++i) {
    if (graph_.nodes[i].visible && graph_.nodes[i].hot > 0) s.glow.push_back(i);
  }

  s.glyphs.clear();
  if (effects_.labels) {
    std::vector<bool> near = neighbourhood(hovered_);
    LabelInput in;
    in.camera = &camera_;
    in.nodes = &graph_.nodes;
    in.drawn = &drawn;
    in.focus = focus_;
    in.hovered = hovered_;
    in.neighbour = &near;
    in.building = true;
    std::vector<LabelCandidate> candidates = label_candidates(in);
    const float size = constants_.label_size;
    std::vector<PlacedLabel> placed =
        place_labels(in, candidates, constants_.max_labels, size, constants_.label_cell,
                     [&](uint32_t i) { return text_width(graph_.nodes[i].title, size); });
    for (const PlacedLabel& p : placed) {
      ShapedText text = shape_text(graph_.nodes[p.node].title, size);
      // Labels are centred on p.x: a text 80 wide at x = 400 starts at 360.
      float left = p.x - text.width / 2;
      for (const GlyphQuad& q : text.quads) {
        s.glyphs.push_back({left + q.x, p.top + q.y, q.w, q.h, q.u0, q.v0, q.u1, q.v1, p.alpha,
                            p.hovered ? 1.0f : 0.0f, 0, 0});
      }
    }
  }
}

std::optional<PointerKind> pointer_kind_named(std::string_view name) {
  if (name == "down") return PointerKind::down;
  if (name == "move") return PointerKind::move;
  if (name == "up") return PointerKind::up;
  if (name == "cancel") return PointerKind::cancel;
  if (name == "tap") return PointerKind::tap;
  if (name == "leave") return PointerKind::leave;
  if (name == "dblclick") return PointerKind::dblclick;
  if (name == "wheel") return PointerKind::wheel;
  // Unknown names give no value, leaving the caller to decide what to do with them.
  return std::nullopt;
}

}  // namespace qv::graph
