// Shared by the render shaders: the view uniform (src/draw/scene.h), the
// records, the idle bob and the one projection that the CPU also uses for
// picking and labels (src/layout/camera.cpp).

struct View {
  width: f32, height: f32, dpr: f32, zoom: f32,
  tx: f32, ty: f32, tz: f32, distance: f32,
  cos_yaw: f32, sin_yaw: f32, cos_pitch: f32, sin_pitch: f32,
  flat: f32, time: f32, focus: f32, lite: f32,
  bob: f32, gradient: f32, highlights: f32, glow_all: f32,
  animated: f32, grid_y: f32, grid_radius: f32, wipe_edge: f32,
  hovered: f32, node_count: f32, link_count: f32, glow_offset: f32,
  wipe_side: f32, pad0: f32, pad1: f32, pad2: f32,
  palette: array<vec4<f32>, 5>,
}

struct NodeStatic { radius: f32, phase: f32, pad0: f32, pad1: f32, color: vec4<f32>, }
struct LinkStatic { source: u32, to: u32, bias: f32, distance: f32, strength: f32, }
struct NodeDyn {
  pop: f32, hot: f32, dim: f32, born: f32, hl: f32,
  fx: f32, fy: f32, fz: f32, pinned: f32, pad0: f32, pad1: f32, pad2: f32,
}

const LINK_ITEM: u32 = 0x80000000u;
const ACCENT: u32 = 0u;
const MID: u32 = 1u;
const INK: u32 = 2u;
const MUTED: u32 = 3u;
const SURFACE: u32 = 4u;

struct Projected { xy: vec2<f32>, scale: f32, depth: f32, }

fn project(p: vec3<f32>) -> Projected {
  let q = p - vec3<f32>(view.tx, view.ty, view.tz);
  let half = vec2<f32>(view.width, view.height) * 0.5;
  if (view.flat > 0.5) {
    return Projected(half + q.xy * view.zoom, 1.0, q.z);
  }
  let x1 = q.x * view.cos_yaw + q.z * view.sin_yaw;
  let z1 = -q.x * view.sin_yaw + q.z * view.cos_yaw;
  let y2 = q.y * view.cos_pitch - z1 * view.sin_pitch;
  let z2 = q.y * view.sin_pitch + z1 * view.cos_pitch;
  let scale = view.distance / max(view.distance + z2, 0.1 * view.distance);  // kNearest
  return Projected(half + vec2<f32>(x1, y2) * (view.zoom * scale), scale, z2);
}

fn to_clip(s: vec2<f32>) -> vec4<f32> {
  return vec4<f32>(s.x / view.width * 2.0 - 1.0, 1.0 - s.y / view.height * 2.0, 0.0, 1.0);
}

fn corner(vertex: u32) -> vec2<f32> {
  var corners = array<vec2<f32>, 6>(vec2<f32>(-1.0, -1.0), vec2<f32>(1.0, -1.0),
                                    vec2<f32>(-1.0, 1.0), vec2<f32>(1.0, -1.0),
                                    vec2<f32>(1.0, 1.0), vec2<f32>(-1.0, 1.0));
  return corners[vertex];
}

fn node_color(c: vec4<f32>) -> vec3<f32> {
  return select(c.rgb, view.palette[ACCENT].rgb, c.a <= 0.0);
}

fn pop_scale(p: f32) -> f32 {
  let u = p - 1.0;
  return 1.0 + 2.9 * u * u * u + 1.9 * u * u;
}

// The share of a fragment this palette draws during a theme wipe: a soft
// edge one device pixel wide; 1 outside a wipe.
fn wipe_mask(frag: vec2<f32>) -> f32 {
  if (view.wipe_side == 0.0) { return 1.0; }
  let left = clamp(view.wipe_edge * view.dpr - frag.x + 0.5, 0.0, 1.0);
  return select(1.0 - left, left, view.wipe_side > 0.0);
}
