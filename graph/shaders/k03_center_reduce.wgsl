// Sums of positions per block of 256 nodes (a tree in workgroup memory).
@group(0) @binding(0) var<uniform> sim: Sim;
@group(0) @binding(1) var<storage, read> pos: array<vec4<f32>>;
@group(0) @binding(2) var<storage, read_write> blocks: array<vec4<f32>>;

var<workgroup> sums: array<vec3<f32>, 256>;

@compute @workgroup_size(256)
fn main(@builtin(global_invocation_id) gid: vec3<u32>,
        @builtin(local_invocation_id) lid: vec3<u32>,
        @builtin(workgroup_id) wid: vec3<u32>) {
  var p = vec3<f32>(0.0);
  if (gid.x < sim.node_count) { p = pos[gid.x].xyz; }
  sums[lid.x] = p;
  workgroupBarrier();
  for (var stride = 128u; stride > 0u; stride = stride >> 1u) {
    if (lid.x < stride) { sums[lid.x] = sums[lid.x] + sums[lid.x + stride]; }
    workgroupBarrier();
  }
  if (lid.x == 0u) { blocks[wid.x] = vec4<f32>(sums[0], 0.0); }
}
