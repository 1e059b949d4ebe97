// The hovered node's halo and ring, and the glowing bands (with waves when
// animated lines are on) of its links; with "glow every line", of all links.
@group(0) @binding(0) var<uniform> view: View;
@group(0) @binding(1) var<storage, read> pos: array<vec4<f32>>;
@group(0) @binding(2) var<storage, read> statics: array<NodeStatic>;
@group(0) @binding(3) var<storage, read> node_dyn: array<NodeDyn>;
@group(0) @binding(4) var<storage, read> links: array<LinkStatic>;
@group(0) @binding(5) var<storage, read> link_dyn: array<vec4<f32>>;
@group(0) @binding(6) var<storage, read> items: array<u32>;

fn drawn(i: u32) -> vec3<f32> {
  var p = pos[i].xyz;
  if (view.bob > 0.5) {
    let f = statics[i].phase;
    let t = view.time;
    p = p + vec3<f32>(sin(0.7 * t + f) * 1.2, sin(0.9 * t + 1.7 * f) * 2.2, cos(0.6 * t + 0.6 * f) * 1.2);
  }
  return p;
}

struct Out {
  @builtin(position) position: vec4<f32>,
  @location(0) local: vec2<f32>,
  @location(1) @interpolate(flat) kind: u32,
  // node: radius, hot, sigma; link: core width, hl, sigma, length
  @location(2) @interpolate(flat) params: vec4<f32>,
  @location(3) @interpolate(flat) ends: vec2<f32>,  // link: radii at both ends, px
  @location(4) @interpolate(flat) alpha: f32,
}

@vertex
fn vs_main(@builtin(vertex_index) vertex: u32, @builtin(instance_index) instance: u32) -> Out {
  var out: Out;
  let item = items[u32(view.glow_offset) + instance];
  let c = corner(vertex);
  if ((item & LINK_ITEM) == 0u) {
    let i = item;
    let d = node_dyn[i];
    let pr = project(drawn(i));
    let hot = select(d.hot, 1.0, view.lite > 0.5);
    let r = max(2.0, statics[i].radius * view.zoom * pr.scale) * pop_scale(d.pop) * (1.0 + 0.18 * d.hot);
    let sigma = max(9.0 * hot, 0.001);
    let extent = r + 3.0 * sigma + 6.0;
    out.position = to_clip(pr.xy + c * extent);
    out.local = c * extent;
    out.kind = 0u;
    out.params = vec4<f32>(r, hot, sigma, 0.0);
    out.alpha = 1.0;
    return out;
  }
  let k = item & ~LINK_ITEM;
  let link = links[k];
  let ld = link_dyn[k];
  // Waves leave the hovered end.
  let hovered = u32(max(view.hovered, 0.0));
  let from_target = view.hovered >= 0.0 && link.to == hovered;
  let a = select(link.source, link.to, from_target);
  let b = select(link.to, link.source, from_target);
  let pa = project(drawn(a));
  let pb = project(drawn(b));
  let span = pb.xy - pa.xy;
  let len = length(span);
  let dir = select(vec2<f32>(1.0, 0.0), span / max(len, 1e-4), len > 1e-4);
  let normal = vec2<f32>(-dir.y, dir.x);
  let depth = 0.5 * (pa.scale + pb.scale);
  let hl = max(ld.y, view.glow_all * 0.7);
  let core = max(0.5, 1.6 * clamp(view.zoom, 0.5, 2.0) * depth);
  let sigma = max(4.0 * hl, 0.001);
  let half = core * 0.5 + 3.0 * sigma + 4.0;
  let along = (c.x + 1.0) * 0.5;
  out.position = to_clip(pa.xy + span * along + normal * (c.y * half));
  out.local = vec2<f32>(along * len, c.y * half);
  out.kind = 1u;
  out.params = vec4<f32>(core, hl, sigma, len);
  let ra = statics[a].radius * view.zoom * pa.scale;
  let rb = statics[b].radius * view.zoom * pb.scale;
  out.ends = vec2<f32>(ra, rb);
  out.alpha = 0.3 * hl * min(1.0, 4.0 * ld.x);
  return out;
}

fn wave(s: f32, len: f32, speed: f32, phase: f32) -> f32 {
  // Pinned at both ends, dying out toward the far end.
  let envelope = sin(3.14159265 * s) * (1.0 - 0.7 * s);
  return envelope * sin(6.2831853 * (s * max(len, 1.0) / 28.0 - view.time * speed) + phase);
}

@fragment
fn fs_main(in: Out) -> @location(0) vec4<f32> {
  let accent = view.palette[ACCENT].rgb;
  var a = 0.0;
  if (in.kind == 0u) {
    let r = in.params.x;
    let hot = in.params.y;
    let sigma = in.params.z;
    let dist = length(in.local);
    if (view.lite < 0.5 && dist > r) {
      let e = (dist - r) / sigma;
      a = a + 0.35 * hot * exp(-0.5 * e * e);
    }
    let ring = clamp(0.75 - abs(dist - (r + 3.5)) + 0.5, 0.0, 1.0);
    a = a + ring * select(0.7 * hot, 0.7, view.lite > 0.5);
  } else {
    let core = in.params.x;
    let sigma = in.params.z;
    let len = in.params.w;
    let s = clamp(in.local.x / max(len, 1e-3), 0.0, 1.0);
    var offset = 0.0;
    if (view.animated > 0.5) {
      offset = 2.5 * in.params.y * (wave(s, len, 1.6, 0.0) + 0.45 * wave(s, len, 1.1, 2.1));
    }
    let y = abs(in.local.y - offset);
    var band = 1.0;
    if (y > core * 0.5) {
      let e = (y - core * 0.5) / sigma;
      band = exp(-0.5 * e * e);
    }
    // Nothing inside the two circles.
    let pa = in.local.x;
    let pb = len - in.local.x;
    if (pa < in.ends.x || pb < in.ends.y) { band = 0.0; }
    a = in.alpha * band;
  }
  a = clamp(a, 0.0, 1.0) * wipe_mask(in.position.xy);
  if (a <= 0.001) { discard; }
  return vec4<f32>(accent * a, a);
}
