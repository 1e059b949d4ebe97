// Exact pairwise many-body repulsion, tiled through workgroup memory: each
// tile of 256 positions is read once per workgroup. Every thread, including
// those past the node count, reaches both barriers of every tile.
@group(0) @binding(0) var<uniform> sim: Sim;
@group(0) @binding(1) var<storage, read> pos: array<vec4<f32>>;
@group(0) @binding(2) var<storage, read_write> vel: array<vec4<f32>>;
@group(0) @binding(3) var<storage, read> statics: array<NodeStatic>;

var<workgroup> tile: array<vec4<f32>, 256>;

@compute @workgroup_size(256)
fn main(@builtin(global_invocation_id) gid: vec3<u32>,
        @builtin(local_invocation_id) lid: vec3<u32>) {
  let i = gid.x;
  let n = sim.node_count;
  let live = i < n;
  let rmin = select(1.0, sim.radius_min, sim.radius_min > 0.0);
  var p = vec3<f32>(0.0);
  var mi = 1.0;
  if (live) {
    p = pos[i].xyz;
    mi = statics[i].radius / rmin;
    mi = mi * mi;
  }
  var acc = vec3<f32>(0.0);
  let tiles = (n + 255u) / 256u;
  for (var t = 0u; t < tiles; t++) {
    let j = t * 256u + lid.x;
    var entry = vec4<f32>(0.0);
    if (j < n) {
      let mj = statics[j].radius / rmin;
      entry = vec4<f32>(pos[j].xyz, mj * mj);
    }
    tile[lid.x] = entry;
    workgroupBarrier();
    if (live) {
      let count = min(256u, n - t * 256u);
      for (var k = 0u; k < count; k++) {
        let jj = t * 256u + k;
        if (jj == i) { continue; }
        let other = tile[k];
        var d = other.xyz - p;
        var l2 = dot(d, d);
        if (l2 >= sim.charge_max2) { continue; }
        if (l2 == 0.0) {
          d = pair_jiggle(i, jj);
          l2 = dot(d, d);
        }
        if (l2 < sim.charge_min2) { l2 = sqrt(sim.charge_min2 * l2); }
        var w = 1.0;
        if (sim.layout_mode == 1u) { w = mi * other.w; }
        acc = acc + d * (sim.charge_strength * sim.alpha * w / l2);
      }
    }
    workgroupBarrier();
  }
  if (live) {
    vel[i] = vec4<f32>(vel[i].xyz + acc, 0.0);
  }
}
