// Link springs, gathered per node over its adjacency: no two threads write
// the same node. Reads vel_in, writes vel_out.
@group(0) @binding(0) var<uniform> sim: Sim;
@group(0) @binding(1) var<storage, read> pos: array<vec4<f32>>;
@group(0) @binding(2) var<storage, read> vel_in: array<vec4<f32>>;
@group(0) @binding(3) var<storage, read_write> vel_out: array<vec4<f32>>;
@group(0) @binding(4) var<storage, read> links: array<LinkStatic>;
@group(0) @binding(5) var<storage, read> adjacency: array<u32>;

@compute @workgroup_size(256)
fn main(@builtin(global_invocation_id) gid: vec3<u32>) {
  let i = gid.x;
  let n = sim.node_count;
  if (i >= n) { return; }
  var v = vel_in[i].xyz;
  let first = adjacency[i];
  let last = adjacency[i + 1u];
  for (var k = first; k < last; k++) {
    let li = adjacency[n + 1u + k];
    let link = links[li];
    if (link.source == link.to || link.source >= n || link.to >= n) { continue; }
    var d = (pos[link.to].xyz + vel_in[link.to].xyz) - (pos[link.source].xyz + vel_in[link.source].xyz);
    var l = length(d);
    if (l == 0.0) {
      d = jiggle(li, SALT_LINK);
      l = length(d);
    }
    let k2 = (l - link.distance) / l * sim.alpha * link.strength;
    if (i == link.source) { v = v + d * (k2 * (1.0 - link.bias)); }
    if (i == link.to) { v = v - d * (k2 * link.bias); }
  }
  vel_out[i] = vec4<f32>(v, 0.0);
}
