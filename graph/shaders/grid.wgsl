// The floor grid of the 3D view: a full-screen pass that casts each pixel's
// ray onto the horizontal plane below the cloud, in rings of ever coarser
// cells, each level fading out before the next takes over.
@group(0) @binding(0) var<uniform> view: View;

struct Out { @builtin(position) position: vec4<f32>, }

@vertex
fn vs_main(@builtin(vertex_index) vertex: u32) -> Out {
  var p = array<vec2<f32>, 3>(vec2<f32>(-1.0, -1.0), vec2<f32>(3.0, -1.0), vec2<f32>(-1.0, 3.0));
  var out: Out;
  out.position = vec4<f32>(p[vertex], 0.0, 1.0);
  return out;
}

fn to_world(v: vec3<f32>) -> vec3<f32> {
  let y0 = v.y * view.cos_pitch + v.z * view.sin_pitch;
  let z1 = -v.y * view.sin_pitch + v.z * view.cos_pitch;
  let x0 = v.x * view.cos_yaw - z1 * view.sin_yaw;
  let z0 = v.x * view.sin_yaw + z1 * view.cos_yaw;
  return vec3<f32>(x0, y0, z0);
}

// Derivatives come from the hit point, not from p / cell: the cell size
// changes between rings, which would break them along the ring edges.
fn lines(p: vec2<f32>, cell: f32, footprint: vec2<f32>) -> f32 {
  let g = p / cell;
  let w = footprint / cell;
  let d = abs(fract(g - 0.5) - 0.5) / max(w, vec2<f32>(1e-4));
  return 1.0 - min(min(d.x, d.y), 1.0);
}

@fragment
fn fs_main(@builtin(position) frag: vec4<f32>) -> @location(0) vec4<f32> {
  let s = frag.xy / view.dpr;
  let x = (s.x - view.width * 0.5) / view.zoom;
  let y = (s.y - view.height * 0.5) / view.zoom;
  let eye = to_world(vec3<f32>(0.0, 0.0, -view.distance));
  let dir = to_world(vec3<f32>(x, y, view.distance));
  let centre = vec3<f32>(view.tx, view.ty, view.tz);
  let plane = view.grid_y;
  // The plane sits at world y = grid_y relative to the centre of the cloud.
  let oy = eye.y + centre.y;
  var t = -1.0;
  if (abs(dir.y) > 1e-5) { t = (plane - oy) / dir.y; }
  let hit = eye + dir * t + centre;
  let r = length(hit.xz);
  let footprint = fwidth(hit.xz);
  let cell0 = max(view.grid_radius, 1.0) / 6.0;
  let reach0 = cell0 * 6.0;
  let level = clamp(ceil(log2(max(r / reach0, 1.0))), 0.0, 7.0);
  let cell = cell0 * exp2(level);
  let reach = reach0 * exp2(level);
  // Each ring hands over to the next, coarser one before it ends; the last
  // ring fades out.
  let handover = smoothstep(0.6, 1.0, r / reach);
  let fine = lines(hit.xz, cell, footprint) * pow(0.8, level);
  let coarse = lines(hit.xz, cell * 2.0, footprint) * pow(0.8, level + 1.0) * select(1.0, 0.0, level >= 7.0);
  let fade_level = pow(0.8, level);
  let edge = 1.0 - handover * select(0.0, 1.0, level >= 7.0);
  var a = 0.28 * mix(fine, coarse, handover) * edge;
  let axis = vec2<f32>(abs(hit.x), abs(hit.z)) / max(footprint, vec2<f32>(1e-4));
  a = max(a, 0.55 * (1.0 - min(min(axis.x, axis.y), 1.0)) * fade_level * edge);
  if (t <= 0.0) { a = 0.0; }
  a = a * wipe_mask(frag.xy);
  let color = view.palette[MUTED].rgb;
  if (a <= 0.002) { discard; }
  return vec4<f32>(color * a, a);
}
