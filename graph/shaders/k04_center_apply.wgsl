// One workgroup: adds the block sums and subtracts the mean position from
// every node.
@group(0) @binding(0) var<uniform> sim: Sim;
@group(0) @binding(1) var<storage, read_write> pos: array<vec4<f32>>;
@group(0) @binding(2) var<storage, read> blocks: array<vec4<f32>>;

var<workgroup> sums: array<vec3<f32>, 256>;

@compute @workgroup_size(256)
fn main(@builtin(local_invocation_id) lid: vec3<u32>) {
  let n = sim.node_count;
  let groups = (n + 255u) / 256u;
  var s = vec3<f32>(0.0);
  for (var b = lid.x; b < groups; b += 256u) { s = s + blocks[b].xyz; }
  sums[lid.x] = s;
  workgroupBarrier();
  for (var stride = 128u; stride > 0u; stride = stride >> 1u) {
    if (lid.x < stride) { sums[lid.x] = sums[lid.x] + sums[lid.x + stride]; }
    workgroupBarrier();
  }
  if (n == 0u) { return; }
  let mean = sums[0] * (1.0 / f32(n));
  for (var i = lid.x; i < n; i += 256u) {
    pos[i] = vec4<f32>(pos[i].xyz - mean, 0.0);
  }
}
