// Counts the nodes per hash cell of their predicted positions.
@group(0) @binding(0) var<uniform> sim: Sim;
@group(0) @binding(1) var<storage, read> pos: array<vec4<f32>>;
@group(0) @binding(2) var<storage, read> vel: array<vec4<f32>>;
@group(0) @binding(3) var<storage, read_write> table: array<atomic<u32>>;

@compute @workgroup_size(256)
fn main(@builtin(global_invocation_id) gid: vec3<u32>) {
  let i = gid.x;
  if (i >= sim.node_count) { return; }
  let q = pos[i].xyz + vel[i].xyz;
  let h = cell_hash(cell_of(q, sim.collide_cell), sim.hash_mask);
  atomicAdd(&table[h], 1u);
}
