#pragma once
// The records the compute kernels read and write. Their layouts match the
// WGSL structs in shaders/sim_common.wgsl byte for byte; the static_asserts
// below pin the sizes.

#include <cstdint>

namespace qv::graph {

struct alignas(16) Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
};

// The uniform of one tick.
struct Sim {
  float alpha = 1;
  uint32_t node_count = 0;
  uint32_t link_count = 0;
  float velocity_decay = 0.6f;
  float charge_strength = 0;
  float charge_max2 = 0;
  float charge_min2 = 0;
  float ball_radius = 0;
  float ball_strength = 0;
  float collide_cell = 1;
  uint32_t hash_mask = 0;
  float collide_padding = 0;
  float max_speed = 0;
  uint32_t layout_mode = 0;
  float radius_min = 0;
  float radius_max = 0;
  float flat = 0;
  float kick = 0;
  float pad0 = 0, pad1 = 0;
};
static_assert(sizeof(Sim) == 80);

struct NodeStatic {
  float radius = 0, phase = 0, pad0 = 0, pad1 = 0;
  Vec4 color;
};
static_assert(sizeof(NodeStatic) == 32);

struct LinkStatic {
  uint32_t source = 0, to = 0;
  float bias = 0.5f, distance = 0, strength = 0;
};
static_assert(sizeof(LinkStatic) == 20);

// Uploaded every frame: the animation state of a node and its pin.
struct NodeDyn {
  float pop = 1, hot = 0, dim = 0, born = 0, hl = 1;
  float fx = 0, fy = 0, fz = 0, pinned = 0;
  float pad0 = 0, pad1 = 0, pad2 = 0;
};
static_assert(sizeof(NodeDyn) == 48);

inline constexpr uint32_t kWorkgroupSize = 256;

// Salts of the deterministic jiggle, one per place that needs it.
inline constexpr uint32_t kSaltLink = 1, kSaltPair = 2, kSaltKick = 3;

// A 32-bit integer hash (the same in shaders/sim_common.wgsl).
constexpr uint32_t mix_u32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

// A value in [-0.5, 0.5) from a hash of (key, axis, salt).
inline float jiggle_unit(uint32_t key, uint32_t axis, uint32_t salt) {
  uint32_t h = mix_u32(key * 3u + axis + salt * 0x9e3779b9u);
  return static_cast<float>(h >> 8) * (1.0f / 16777216.0f) - 0.5f;
}

// The tiny jiggle that replaces a zero distance: [-0.5, 0.5) x 1e-6 per axis.
inline Vec4 jiggle(uint32_t key, uint32_t salt) {
  return {jiggle_unit(key, 0, salt) * 1e-6f, jiggle_unit(key, 1, salt) * 1e-6f,
          jiggle_unit(key, 2, salt) * 1e-6f, 0};
}

// The jiggle between nodes i and j, opposite for the two ends of the pair.
inline Vec4 pair_jiggle(uint32_t i, uint32_t j) {
  uint32_t a = i < j ? i : j, b = i < j ? j : i;
  Vec4 d = jiggle(a * 0x9e3779b1u + b, kSaltPair);
  if (i != a) d = {-d.x, -d.y, -d.z, 0};
  return d;
}

}  // namespace qv::graph
