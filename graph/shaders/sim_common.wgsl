// Shared by every compute kernel: the tick's uniform, the node and link
// records, the jiggle and the collision hash. Layouts match src/sim/records.h.

struct Sim {
  alpha: f32,
  node_count: u32,
  link_count: u32,
  velocity_decay: f32,
  charge_strength: f32,
  charge_max2: f32,
  charge_min2: f32,
  ball_radius: f32,
  ball_strength: f32,
  collide_cell: f32,
  hash_mask: u32,
  collide_padding: f32,
  max_speed: f32,
  layout_mode: u32,
  radius_min: f32,
  radius_max: f32,
  flat: f32,
  kick: f32,
  pad0: f32,
  pad1: f32,
}

struct NodeStatic {
  radius: f32,
  phase: f32,
  pad0: f32,
  pad1: f32,
  color: vec4<f32>,
}

struct LinkStatic {
  source: u32,
  to: u32,
  bias: f32,
  distance: f32,
  strength: f32,
}

struct NodeDyn {
  pop: f32,
  hot: f32,
  dim: f32,
  born: f32,
  hl: f32,
  fx: f32,
  fy: f32,
  fz: f32,
  pinned: f32,
  pad0: f32,
  pad1: f32,
  pad2: f32,
}

const SALT_LINK: u32 = 1u;
const SALT_PAIR: u32 = 2u;
const SALT_KICK: u32 = 3u;

fn mix_u32(x0: u32) -> u32 {
  var x = x0;
  x ^= x >> 16u;
  x *= 0x7feb352du;
  x ^= x >> 15u;
  x *= 0x846ca68bu;
  x ^= x >> 16u;
  return x;
}

fn jiggle_unit(key: u32, axis: u32, salt: u32) -> f32 {
  let h = mix_u32(key * 3u + axis + salt * 0x9e3779b9u);
  return f32(h >> 8u) * (1.0 / 16777216.0) - 0.5;
}

fn jiggle(key: u32, salt: u32) -> vec3<f32> {
  return vec3<f32>(jiggle_unit(key, 0u, salt) * 1e-6, jiggle_unit(key, 1u, salt) * 1e-6,
                   jiggle_unit(key, 2u, salt) * 1e-6);
}

// Opposite for the two ends of a pair.
fn pair_jiggle(i: u32, j: u32) -> vec3<f32> {
  let a = min(i, j);
  let b = max(i, j);
  let d = jiggle(a * 0x9e3779b1u + b, SALT_PAIR);
  return select(-d, d, i == a);
}

fn cell_of(q: vec3<f32>, cell: f32) -> vec3<i32> {
  return vec3<i32>(floor(q / cell));
}

fn cell_hash(c: vec3<i32>, mask: u32) -> u32 {
  return ((bitcast<u32>(c.x) * 73856093u) ^ (bitcast<u32>(c.y) * 19349663u) ^
          (bitcast<u32>(c.z) * 83492791u)) & mask;
}
