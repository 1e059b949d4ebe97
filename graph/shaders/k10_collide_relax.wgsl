// Collision: each node visits the 27 cells around its own (each distinct
// hash once) and takes its radius-weighted share of every overlap.
@group(0) @binding(0) var<uniform> sim: Sim;
@group(0) @binding(1) var<storage, read> pos: array<vec4<f32>>;
@group(0) @binding(2) var<storage, read> vel_in: array<vec4<f32>>;
@group(0) @binding(3) var<storage, read_write> vel_out: array<vec4<f32>>;
@group(0) @binding(4) var<storage, read> statics: array<NodeStatic>;
@group(0) @binding(5) var<storage, read> table: array<u32>;

@compute @workgroup_size(256)
fn main(@builtin(global_invocation_id) gid: vec3<u32>) {
  let i = gid.x;
  if (i >= sim.node_count) { return; }
  let size = sim.hash_mask + 1u;
  let qi = pos[i].xyz + vel_in[i].xyz;
  let ri = statics[i].radius + sim.collide_padding;
  let ri2 = ri * ri;
  let c = cell_of(qi, sim.collide_cell);
  var seen: array<u32, 27>;
  var seen_count = 0u;
  var v = vel_in[i].xyz;
  for (var dz = -1; dz <= 1; dz++) {
    for (var dy = -1; dy <= 1; dy++) {
      for (var dx = -1; dx <= 1; dx++) {
        let h = cell_hash(c + vec3<i32>(dx, dy, dz), sim.hash_mask);
        var dup = false;
        for (var k = 0u; k < seen_count; k++) { dup = dup || seen[k] == h; }
        if (dup) { continue; }
        seen[seen_count] = h;
        seen_count++;
        let start = table[size + h];
        let count = table[h];
        for (var k = 0u; k < count; k++) {
          let j = table[3u * size + start + k];
          if (j == i) { continue; }
          let qj = pos[j].xyz + vel_in[j].xyz;
          let rj = statics[j].radius + sim.collide_padding;
          let rho = ri + rj;
          var d = qi - qj;
          var l2 = dot(d, d);
          if (l2 >= rho * rho) { continue; }
          if (l2 == 0.0) {
            d = pair_jiggle(i, j);
            l2 = dot(d, d);
          }
          let l = sqrt(l2);
          let rj2 = rj * rj;
          v = v + d * ((rho - l) / l * (rj2 / (ri2 + rj2)));
        }
      }
    }
  }
  vel_out[i] = vec4<f32>(v, 0.0);
}
