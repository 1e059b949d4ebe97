// Label glyphs from the compiled-in atlas, drawn above everything.
struct Glyph { x: f32, y: f32, w: f32, h: f32, u0: f32, v0: f32, u1: f32, v1: f32,
               alpha: f32, hovered: f32, pad0: f32, pad1: f32, }
@group(0) @binding(0) var<uniform> view: View;
@group(0) @binding(1) var<storage, read> glyphs: array<Glyph>;
@group(0) @binding(2) var atlas: texture_2d<f32>;
@group(0) @binding(3) var atlas_sampler: sampler;

struct Out {
  @builtin(position) position: vec4<f32>,
  @location(0) uv: vec2<f32>,
  @location(1) color: vec4<f32>,
}

@vertex
fn vs_main(@builtin(vertex_index) vertex: u32, @builtin(instance_index) instance: u32) -> Out {
  let g = glyphs[instance];
  let c = (corner(vertex) + 1.0) * 0.5;
  var out: Out;
  out.position = to_clip(vec2<f32>(g.x, g.y) + c * vec2<f32>(g.w, g.h));
  out.uv = mix(vec2<f32>(g.u0, g.v0), vec2<f32>(g.u1, g.v1), c);
  let color = select(view.palette[MUTED].rgb, view.palette[INK].rgb, g.hovered > 0.5);
  out.color = vec4<f32>(color, g.alpha);
  return out;
}

@fragment
fn fs_main(in: Out) -> @location(0) vec4<f32> {
  let a = textureSample(atlas, atlas_sampler, in.uv).r * in.color.a * wipe_mask(in.position.xy);
  if (a <= 0.002) { discard; }
  return vec4<f32>(in.color.rgb * a, a);
}
