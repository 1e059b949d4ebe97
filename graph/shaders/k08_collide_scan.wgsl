// One workgroup: turns the counts into exclusive start offsets. Each thread
// owns a contiguous run of cells.
@group(0) @binding(0) var<uniform> sim: Sim;
@group(0) @binding(1) var<storage, read_write> table: array<atomic<u32>>;

var<workgroup> totals: array<u32, 256>;

@compute @workgroup_size(256)
fn main(@builtin(local_invocation_id) lid: vec3<u32>) {
  let size = sim.hash_mask + 1u;
  let run = (size + 255u) / 256u;
  let first = lid.x * run;
  let last = min(first + run, size);
  var total = 0u;
  for (var c = first; c < last; c++) { total += atomicLoad(&table[c]); }
  totals[lid.x] = total;
  workgroupBarrier();
  if (lid.x == 0u) {
    var running = 0u;
    for (var t = 0u; t < 256u; t++) {
      let here = totals[t];
      totals[t] = running;
      running += here;
    }
  }
  workgroupBarrier();
  var running = totals[lid.x];
  for (var c = first; c < last; c++) {
    atomicStore(&table[size + c], running);
    running += atomicLoad(&table[c]);
  }
}
