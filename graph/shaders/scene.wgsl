// Links and nodes in one draw call, back to front, premultiplied alpha; each
// item a screen-aligned quad.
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
  @location(1) color: vec4<f32>,
  @location(2) @interpolate(flat) kind: u32,
  @location(3) @interpolate(flat) size: vec2<f32>,
}

@vertex
fn vs_main(@builtin(vertex_index) vertex: u32, @builtin(instance_index) instance: u32) -> Out {
  var out: Out;
  let item = items[instance];
  let c = corner(vertex);
  if ((item & LINK_ITEM) == 0u) {
    let i = item;
    let d = node_dyn[i];
    let pr = project(drawn(i));
    let hot = select(0.0, d.hot, view.highlights > 0.5);
    let r = max(2.0, statics[i].radius * view.zoom * pr.scale) * pop_scale(d.pop) * (1.0 + 0.18 * hot);
    let extent = r + 1.0;
    out.position = to_clip(pr.xy + c * extent);
    out.local = c * extent;
    let alpha = (min(1.0, 0.5 + 0.5 * pr.scale) * (1.0 - d.dim) + 0.25 * d.dim) * min(1.0, 2.0 * d.pop);
    out.color = vec4<f32>(node_color(statics[i].color), alpha);
    out.kind = 0u;
    out.size = vec2<f32>(r, select(1.0, 0.0, view.flat > 0.5 || view.lite > 0.5));
    return out;
  }
  let k = item & ~LINK_ITEM;
  let link = links[k];
  let ld = link_dyn[k];
  let older = select(link.source, link.to, ld.z > 0.5);
  let newer = select(link.to, link.source, ld.z > 0.5);
  let pa = project(drawn(older));
  let pb = project(drawn(newer));
  let g = ld.x;
  let end = pa.xy + (pb.xy - pa.xy) * g;
  let span = end - pa.xy;
  let len = length(span);
  let dir = select(vec2<f32>(1.0, 0.0), span / max(len, 1e-4), len > 1e-4);
  let normal = vec2<f32>(-dir.y, dir.x);
  let depth = 0.5 * (pa.scale + pb.scale);
  var width = max(0.5, clamp(view.zoom, 0.5, 2.0) * depth);
  var alpha = (min(0.7, 0.3 + 0.3 * depth) * (1.0 - view.focus) + 0.12 * view.focus) * (1.0 - ld.y) * min(1.0, 4.0 * g);
  let ca = node_color(statics[older].color);
  let cb = node_color(statics[newer].color);
  let along = (c.x + 1.0) * 0.5;
  var color = select(ca, mix(ca, cb, along), view.gradient > 0.5);
  if (view.lite > 0.5) {
    width = 1.0;
    alpha = mix(0.45, 0.12, view.focus) * (1.0 - ld.y);
    color = view.palette[MID].rgb;
  }
  let half = width * 0.5 + 1.0;
  out.position = to_clip(pa.xy + span * along + normal * (c.y * half));
  out.local = vec2<f32>(along * len, c.y * half);
  out.color = vec4<f32>(color, alpha);
  out.kind = 1u;
  out.size = vec2<f32>(width, len);
  return out;
}

@fragment
fn fs_main(in: Out) -> @location(0) vec4<f32> {
  var color = in.color.rgb;
  var coverage = 0.0;
  if (in.kind == 0u) {
    let r = in.size.x;
    let dist = length(in.local);
    coverage = clamp(r - dist + 0.5, 0.0, 1.0);
    if (in.size.y > 0.5) {
      let uv = in.local / r;
      let t = length(uv - vec2<f32>(-0.32, -0.39)) / 1.55;
      let share = mix(0.4, 0.12, smoothstep(0.0, 0.3, t)) * (1.0 - smoothstep(0.3, 0.58, t));
      color = mix(color, vec3<f32>(1.0), share);
      color = color * (1.0 - 0.27 * smoothstep(0.58, 1.0, t));
    }
  } else {
    let w = in.size.x;
    coverage = clamp(w * 0.5 - abs(in.local.y) + 0.5, 0.0, 1.0) * min(w, 1.0);
  }
  let a = in.color.a * coverage * wipe_mask(in.position.xy);
  if (a <= 0.001) { discard; }
  return vec4<f32>(color * a, a);
}
