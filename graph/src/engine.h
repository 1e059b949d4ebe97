#pragma once
// The notes graph engine: the graph, the force simulation (through a
// Ticker), the build animation, the camera, pointer input, hover and labels,
// and the scene handed to a Renderer. "now" is the page's animation clock in
// milliseconds. Node ids are the notes' ids; indices stay internal.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "build/graph_load.h"
#include "constants.h"
#include "draw/scene.h"
#include "layout/camera.h"
#include "sim/ticker.h"

namespace qv::graph {

struct FrameOutcome {
  bool building = false;
  std::optional<std::string> hover;
  uint32_t nodes = 0, links = 0;
  bool painted = false;
};

struct PointerOutcome {
  bool hover_changed = false;
  std::optional<std::string> hover;
  std::optional<std::string> open;
};

enum class PointerKind { down, move, up, cancel, tap, leave, dblclick, wheel };
std::optional<PointerKind> pointer_kind_named(std::string_view name);

class Engine {
 public:
  Engine(float width, float height, const Constants& constants, std::unique_ptr<Ticker> ticker,
         std::unique_ptr<Renderer> renderer = nullptr);

  void resize(float width, float height, float dpr);
  void set_palette(const float colors[20], bool wipe);
  void set_wipe(float edge);
  void end_wipe();
  void set_effects(const Effects& effects, bool lite, bool calm, bool reduced_motion);
  void set_constants(const Constants& constants);
  void set_mode(bool flat);
  void set_graph(const GraphLoad& load);
  FrameOutcome frame(double now, bool hidden);
  PointerOutcome pointer(PointerKind kind, float x, float y, bool alt, double time, float wheel);
  void gesture(float x, float y, float dx, float dy, float scale);
  bool highlight(const std::optional<std::string>& id);
  void play(double now);
  void reveal(uint32_t count, double now);
  void skip(double now);
  void orbit(float yaw, float pitch);
  void reset_view();
  void set_pan_mode(bool on) { pan_mode_ = on; }
  uint32_t node_count() const { return static_cast<uint32_t>(graph_.nodes.size()); }
  uint32_t link_count() const { return static_cast<uint32_t>(graph_.links.size()); }

  // For tests, tools and the module's read-back.
  const Graph& graph() const { return graph_; }
  const Camera& camera() const { return camera_; }
  const Constants& constants() const { return constants_; }
  float alpha() const { return alpha_; }
  float alpha_target() const { return alpha_target_; }
  bool building() const { return build_.active; }
  const Capacities& capacities() const { return caps_; }
  std::optional<uint32_t> hovered() const { return hovered_; }
  std::optional<uint32_t> selected() const { return selected_; }
  float focus() const { return focus_; }
  // Runs one tick now (alpha moves first), without drawing.
  void tick_once();
  // The scene of the last drawn frame.
  const FrameScene& last_scene() const { return scene_; }
  // Positions as drawn (with the idle bob) at a time.
  std::vector<Vec3> drawn_positions(double now) const;

 private:
  struct Build {
    bool active = false;
    bool scroll = false;          // driven by reveal() rather than play()
    std::vector<uint32_t> order;  // node indices in reveal order (after reordering: 0..n-1)
    uint32_t shown = 0;           // nodes revealed so far
    uint32_t goal = 0;            // reveal until this many are visible
    double step_ms = 0, next_at = 0;
    bool fly = false;
    double fly_start = 0, fly_ms = 0;
    float fly_zoom_from = 1, fly_zoom_to = 1, fly_yaw_to = 0;
    double last_reveal = -1e9;
    uint32_t rng = 2463534242u;
  };

  void upload();
  void start_build(double now, bool fly, double speedup);
  void reveal_next(double now);
  void finish_build(double now);
  void advance_build(double now);
  void update_camera(double now, float f);
  void update_hover(float f);
  void refresh_extent();
  Sim current_sim(float kick) const;
  void push_dyn(double now);
  void compose_scene(double now);
  bool set_hover(std::optional<uint32_t> node);
  std::vector<bool> neighbourhood(std::optional<uint32_t> node) const;
  void unpin_all();

  Constants constants_;
  std::unique_ptr<Ticker> ticker_;
  std::unique_ptr<Renderer> renderer_;
  Graph graph_;
  Capacities caps_;
  Camera camera_;
  Effects effects_;
  bool lite_ = false, calm_ = false, reduced_motion_ = false;
  float palette_[20] = {0.29f, 0.58f, 0.95f, 1,     0.5f, 0.5f, 0.55f, 1, 0.1f, 0.1f,
                        0.12f, 1,     0.45f, 0.45f, 0.5f, 1,    1,     1, 1,    1};
  float old_palette_[20] = {};
  bool wiping_ = false;
  float wipe_edge_ = 0;

  float alpha_ = 1, alpha_target_ = 0, kick_ = 0;
  uint32_t sim_nodes_ = 0;  // nodes the simulation sees (the revealed prefix while building)
  bool ticked_ = false;

  Build build_;
  bool pan_mode_ = false;
  double now_ = 0, prev_now_ = 0;
  bool have_now_ = false;

  // Pointer state.
  enum class Press { none, node, view } press_ = Press::none;
  uint32_t held_ = 0;
  bool dragged_ = false, panning_ = false, interacting_ = false;
  float press_x_ = 0, press_y_ = 0, last_x_ = 0, last_y_ = 0;
  double last_move_time_ = 0;
  float held_depth_ = 0;

  std::optional<uint32_t> hovered_, selected_;
  float focus_ = 0;
  std::vector<float> link_hl_;
  bool dirty_ = true;
  Camera drawn_camera_;
  FrameScene scene_;
  friend struct EngineTestAccess;
};

}  // namespace qv::graph
