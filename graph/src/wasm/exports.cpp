// The module's exports: a C interface over the engine for the worker
// (web/src/engine.ts). Strings come in as UTF-8 pointers with lengths; ids
// go out through one text buffer (qv_text) with their length returned, -1
// for none.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine.h"
#include "gpu/gpu_renderer.h"
#include "gpu/gpu_ticker.h"

using namespace qv::graph;

namespace {
// The single engine of the module. Most exports do nothing or return 0 while it is null, so calls
// before qv_create or after qv_destroy have no effect on it.
Engine* g_engine = nullptr;
// Not owned: it points at the ticker handed to the engine, so it must be cleared whenever the
// engine is deleted.
GpuTicker* g_ticker = nullptr;
// Collects one graph between qv_graph_begin and qv_graph_commit.
GraphLoad g_load;
// Shared by the calls that return text and by qv_node_screen. Each successful call overwrites it,
// so the caller has to read qv_text before the next one.
std::string g_text;
// The latest outcomes stay here because an export returns one number; the follow-up calls read the
// remaining fields from them.
FrameOutcome g_frame;
PointerOutcome g_pointer;

// An empty string returns 0 and is distinct from none, which returns -1 and leaves the buffer as
// it was.
int put_text(const std::optional<std::string>& s) {
  if (!s) return -1;
  g_text = *s;
  return static_cast<int>(g_text.size());
}

// Codes above 3 fall back to spring, so no out-of-range value is cast to the enum.
Layout layout_of(uint32_t code) { return code <= 3 ? static_cast<Layout>(code) : Layout::spring; }
}  // namespace

// Sets the name under which the WebAssembly module exports the function; extern "C" also keeps the
// C++ symbol unmangled.
#define QV_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// malloc(0) may return null, so a zero size asks for one byte and null is left to mean failure.
QV_EXPORT(qv_alloc) void* qv_alloc(uint32_t size) { return std::malloc(size ? size : 1); }
QV_EXPORT(qv_free) void qv_free(void* p) { std::free(p); }
QV_EXPORT(qv_text) const char* qv_text() { return g_text.data(); }

QV_EXPORT(qv_create)
int qv_create(float width, float height, uint32_t layout, float node_scale) {
  // Returns 0 and leaves a running engine alone; qv_destroy has to come first to create another
  // with new arguments.
  if (g_engine) return 0;
  auto ticker = std::make_unique<GpuTicker>();
  // The raw pointer is taken before the move below empties the unique_ptr. The renderer refers to
  // this same ticker object, whose address does not change when ownership passes to the engine.
  g_ticker = ticker.get();
  auto renderer = std::make_unique<GpuRenderer>(*g_ticker);
  g_engine = new Engine(width, height, constants_for(layout_of(layout), node_scale),
                        std::move(ticker), std::move(renderer));
  return 1;
}

QV_EXPORT(qv_destroy) void qv_destroy() {
  // Deleting null is harmless, so a repeated call is too. Clearing both pointers lets qv_create
  // run again.
  delete g_engine;
  g_engine = nullptr;
  g_ticker = nullptr;
}

QV_EXPORT(qv_read_done) void qv_read_done(uint32_t tag, uint32_t ok) {
  // A read that completes after qv_destroy finds g_ticker null and is dropped.
  if (g_ticker) g_ticker->read_done(tag, ok != 0);
}

QV_EXPORT(qv_resize) void qv_resize(float width, float height, float dpr) {
  if (g_engine) g_engine->resize(width, height, dpr);
}

QV_EXPORT(qv_set_palette) void qv_set_palette(const float* colors, uint32_t wipe) {
  if (g_engine) g_engine->set_palette(colors, wipe != 0);
}
QV_EXPORT(qv_set_wipe) void qv_set_wipe(float edge) {
  if (g_engine) g_engine->set_wipe(edge);
}
QV_EXPORT(qv_end_wipe) void qv_end_wipe() {
  if (g_engine) g_engine->end_wipe();
}

// bits: gradient_lines, animated_lines, node_highlights, glow_all_lines,
// floor_grid, labels, idle_motion, build_animation (bit 0 first).
QV_EXPORT(qv_set_effects)
void qv_set_effects(uint32_t bits, uint32_t lite, uint32_t calm, uint32_t reduced_motion) {
  if (!g_engine) return;
  // Example: bits = 37 (1 + 4 + 32) turns on gradient lines, node highlights and labels, and turns
  // the other five off whatever their defaults are.
  Effects e;
  e.gradient_lines = bits & 1;
  e.animated_lines = bits & 2;
  e.node_highlights = bits & 4;
  e.glow_all_lines = bits & 8;
  e.floor_grid = bits & 16;
  e.labels = bits & 32;
  e.idle_motion = bits & 64;
  e.build_animation = bits & 128;
  g_engine->set_effects(e, lite != 0, calm != 0, reduced_motion != 0);
}

QV_EXPORT(qv_set_constants) void qv_set_constants(uint32_t layout, float node_scale) {
  if (g_engine) g_engine->set_constants(constants_for(layout_of(layout), node_scale));
}
QV_EXPORT(qv_set_mode) void qv_set_mode(uint32_t flat) {
  if (g_engine) g_engine->set_mode(flat != 0);
}

QV_EXPORT(qv_graph_begin) void qv_graph_begin(uint32_t nodes) {
  // Starting over discards a load that was never committed. The node count only reserves space;
  // the number of qv_graph_node calls decides the real size.
  g_load = GraphLoad{};
  g_load.ids.reserve(nodes);
  g_load.titles.reserve(nodes);
  g_load.degrees.reserve(nodes);
  g_load.colors.reserve(4 * nodes);
}
QV_EXPORT(qv_graph_node)
void qv_graph_node(const char* id, uint32_t id_length, const char* title, uint32_t title_length,
                   float degree, float r, float g, float b, float a) {
  // The lists grow in step, with four colour floats per node, so the order of these calls gives
  // the indices that the pairs refer to.
  g_load.ids.emplace_back(id, id_length);
  g_load.titles.emplace_back(title, title_length);
  g_load.degrees.push_back(degree);
  g_load.colors.insert(g_load.colors.end(), {r, g, b, a});
}
QV_EXPORT(qv_graph_pairs) void qv_graph_pairs(const uint32_t* pairs, uint32_t count) {
  // count is in pairs, not integers: 3 pairs read 6 indices. A second call replaces the first
  // instead of adding to it.
  g_load.pairs.assign(pairs, pairs + 2 * count);
}
QV_EXPORT(qv_graph_commit)
void qv_graph_commit(double settle_ms, uint32_t has_fresh, double fresh, uint32_t reset_view) {
  g_load.settle_ms = settle_ms;
  // Without the flag the field keeps its default, so any number, 0 included, can be passed as a
  // real value.
  if (has_fresh) g_load.fresh = fresh;
  g_load.reset_view = reset_view != 0;
  if (g_engine) g_engine->set_graph(g_load);
  // The staging copy is emptied even when there is no engine, so the next graph has to begin from
  // scratch.
  g_load = GraphLoad{};
}

// bits: 1 building, 2 painted. The hover id: qv_frame_hover.
QV_EXPORT(qv_frame) uint32_t qv_frame(double now, uint32_t hidden) {
  if (!g_engine) return 0;
  // Kept for qv_frame_hover, qv_frame_nodes and qv_frame_links, which describe this frame until
  // the next one.
  g_frame = g_engine->frame(now, hidden != 0);
  return (g_frame.building ? 1u : 0u) | (g_frame.painted ? 2u : 0u);
}
QV_EXPORT(qv_frame_hover) int qv_frame_hover() { return put_text(g_frame.hover); }
QV_EXPORT(qv_frame_nodes) uint32_t qv_frame_nodes() { return g_frame.nodes; }
QV_EXPORT(qv_frame_links) uint32_t qv_frame_links() { return g_frame.links; }

// kind: down, move, up, cancel, tap, leave, dblclick, wheel (0..7).
// bits: 1 hover changed, 2 a note was opened.
QV_EXPORT(qv_pointer)
uint32_t qv_pointer(uint32_t kind, float x, float y, uint32_t alt, double time, float wheel) {
  // The range check has to precede the cast to PointerKind below.
  if (!g_engine || kind > 7) return 0;
  g_pointer = g_engine->pointer(static_cast<PointerKind>(kind), x, y, alt != 0, time, wheel);
  return (g_pointer.hover_changed ? 1u : 0u) | (g_pointer.open ? 2u : 0u);
}
QV_EXPORT(qv_pointer_hover) int qv_pointer_hover() { return put_text(g_pointer.hover); }
QV_EXPORT(qv_pointer_open) int qv_pointer_open() { return put_text(g_pointer.open); }

QV_EXPORT(qv_gesture) void qv_gesture(float x, float y, float dx, float dy, float scale) {
  if (g_engine) g_engine->gesture(x, y, dx, dy, scale);
}
QV_EXPORT(qv_highlight) uint32_t qv_highlight(const char* id, int length) {
  if (!g_engine) return 0;
  // A negative length stands for no id and clears the highlight; a length of 0 would pass an empty
  // id instead.
  if (length < 0) return g_engine->highlight(std::nullopt) ? 1 : 0;
  return g_engine->highlight(std::string(id, length)) ? 1 : 0;
}
QV_EXPORT(qv_play) void qv_play(double now) {
  if (g_engine) g_engine->play(now);
}
QV_EXPORT(qv_reveal) void qv_reveal(uint32_t count, double now) {
  if (g_engine) g_engine->reveal(count, now);
}
QV_EXPORT(qv_skip) void qv_skip(double now) {
  if (g_engine) g_engine->skip(now);
}
QV_EXPORT(qv_orbit) void qv_orbit(float yaw, float pitch) {
  if (g_engine) g_engine->orbit(yaw, pitch);
}
QV_EXPORT(qv_reset_view) void qv_reset_view() {
  if (g_engine) g_engine->reset_view();
}
QV_EXPORT(qv_set_pan_mode) void qv_set_pan_mode(uint32_t on) {
  if (g_engine) g_engine->set_pan_mode(on != 0);
}
QV_EXPORT(qv_node_count) uint32_t qv_node_count() { return g_engine ? g_engine->node_count() : 0; }
QV_EXPORT(qv_link_count) uint32_t qv_link_count() { return g_engine ? g_engine->link_count() : 0; }
QV_EXPORT(qv_node_radius) float qv_node_radius(uint32_t layout, float node_scale, float degree) {
  // Needs no engine: the constants are computed afresh from the arguments.
  return constants_for(layout_of(layout), node_scale).node_radius(degree);
}
QV_EXPORT(qv_ball_radius_for)
float qv_ball_radius_for(uint32_t layout, float node_scale, double n) {
  return constants_for(layout_of(layout), node_scale).ball_radius_for(n);
}

// For tests and benchmarks: run ticks now (each moving alpha first), and the
// GPU buffer holding the positions (one vec4 per node, in the engine's order).
QV_EXPORT(qv_debug_ticks) void qv_debug_ticks(uint32_t count) {
  if (!g_engine) return;
  for (uint32_t i = 0; i < count; ++i) g_engine->tick_once();
}
QV_EXPORT(qv_positions_buffer) uint32_t qv_positions_buffer() {
  return g_ticker ? g_ticker->positions() : 0;
}
// The screen point of a node (for tests): writes x, y into qv_text.
QV_EXPORT(qv_node_screen) int qv_node_screen(const char* id, uint32_t length) {
  if (!g_engine) return 0;
  // The search below is linear and compares whole ids. If nothing matches, the result is 0 and
  // g_text keeps its old content.
  std::string key(id, length);
  const Graph& g = g_engine->graph();
  for (size_t i = 0; i < g.nodes.size(); ++i) {
    if (g.nodes[i].id != key) continue;
    Projected p = project(g_engine->camera(), g.nodes[i].pos);
    g_text.assign(sizeof(float) * 2, '\0');
    // The two floats travel as 8 raw bytes, x first; memcpy avoids writing floats through a char
    // pointer.
    std::memcpy(g_text.data(), &p.x, sizeof(float));
    std::memcpy(g_text.data() + sizeof(float), &p.y, sizeof(float));
    return 1;
  }
  return 0;
}

// The positions the CPU side knows (its snapshot), x, y, z per node, into
// a buffer of 3 x node_count floats (for tests).
QV_EXPORT(qv_debug_cpu_positions) void qv_debug_cpu_positions(float* out) {
  if (!g_engine) return;
  const Graph& g = g_engine->graph();
  for (size_t i = 0; i < g.nodes.size(); ++i) {
    // Node 2 fills out[6] to out[8]; the caller provides the whole buffer.
    out[3 * i] = g.nodes[i].pos.x;
    out[3 * i + 1] = g.nodes[i].pos.y;
    out[3 * i + 2] = g.nodes[i].pos.z;
  }
}
