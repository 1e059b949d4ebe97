// Clears the hash table's counts and scatter cursors before every tick.
@group(0) @binding(0) var<uniform> sim: Sim;
@group(0) @binding(1) var<storage, read_write> table: array<atomic<u32>>;

@compute @workgroup_size(256)
fn main(@builtin(global_invocation_id) gid: vec3<u32>) {
  let size = sim.hash_mask + 1u;
  if (gid.x >= size) { return; }
  atomicStore(&table[gid.x], 0u);
  atomicStore(&table[2u * size + gid.x], 0u);
}
