// Keeps the cloud round: outliers are pulled back toward the ball (modes 0
// and 1); in the radial mode every node is pulled toward its size's shell.
@group(0) @binding(0) var<uniform> sim: Sim;
@group(0) @binding(1) var<storage, read> pos: array<vec4<f32>>;
@group(0) @binding(2) var<storage, read_write> vel: array<vec4<f32>>;
@group(0) @binding(3) var<storage, read> statics: array<NodeStatic>;

@compute @workgroup_size(256)
fn main(@builtin(global_invocation_id) gid: vec3<u32>) {
  let i = gid.x;
  if (i >= sim.node_count) { return; }
  let p = pos[i].xyz;
  let r = length(p);
  var v = vel[i].xyz;
  if (sim.layout_mode == 2u) {
    var t = (statics[i].radius - sim.radius_min) / max(sim.radius_max - sim.radius_min, 0.001);
    t = min(max(t, 0.0), 1.0);
    let shell = sim.ball_radius * (1.0 - sqrt(t));
    v = v - p * ((r - shell) / max(r, 0.001) * sim.ball_strength * sim.alpha);
  } else if (r > sim.ball_radius) {
    v = v - p * ((r - sim.ball_radius) / r * sim.ball_strength * sim.alpha);
  }
  vel[i] = vec4<f32>(v, 0.0);
}
