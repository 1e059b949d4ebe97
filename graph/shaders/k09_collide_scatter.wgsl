// Files every node into its cell's run of the id list.
@group(0) @binding(0) var<uniform> sim: Sim;
@group(0) @binding(1) var<storage, read> pos: array<vec4<f32>>;
@group(0) @binding(2) var<storage, read> vel: array<vec4<f32>>;
@group(0) @binding(3) var<storage, read_write> table: array<atomic<u32>>;

@compute @workgroup_size(256)
fn main(@builtin(global_invocation_id) gid: vec3<u32>) {
  let i = gid.x;
  if (i >= sim.node_count) { return; }
  let size = sim.hash_mask + 1u;
  let q = pos[i].xyz + vel[i].xyz;
  let h = cell_hash(cell_of(q, sim.collide_cell), sim.hash_mask);
  let slot = atomicLoad(&table[size + h]) + atomicAdd(&table[2u * size + h], 1u);
  atomicStore(&table[3u * size + slot], i);
}
