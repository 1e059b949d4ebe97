// Velocity decay, the speed limit and the step; pins, the flat mode and the
// one-tick kick into depth.
@group(0) @binding(0) var<uniform> sim: Sim;
@group(0) @binding(1) var<storage, read_write> pos: array<vec4<f32>>;
@group(0) @binding(2) var<storage, read_write> vel: array<vec4<f32>>;
@group(0) @binding(3) var<storage, read> node_dyn: array<NodeDyn>;

@compute @workgroup_size(256)
fn main(@builtin(global_invocation_id) gid: vec3<u32>) {
  let i = gid.x;
  if (i >= sim.node_count) { return; }
  let d = node_dyn[i];
  if (d.pinned > 0.5) {
    pos[i] = vec4<f32>(d.fx, d.fy, d.fz, 0.0);
    vel[i] = vec4<f32>(0.0);
    return;
  }
  var v = vel[i].xyz * sim.velocity_decay;
  let speed = length(v);
  if (sim.max_speed > 0.0 && speed > sim.max_speed) { v = v * (sim.max_speed / speed); }
  if (sim.flat > 0.5) { v.z = 0.0; }
  var p = pos[i].xyz + v;
  if (sim.flat > 0.5) { p.z = p.z * 0.8; }
  if (sim.kick > 0.0) { p.z = p.z + jiggle_unit(i, 2u, SALT_KICK) * 2.0 * sim.kick * sim.ball_radius; }
  pos[i] = vec4<f32>(p, 0.0);
  vel[i] = vec4<f32>(v, 0.0);
}
