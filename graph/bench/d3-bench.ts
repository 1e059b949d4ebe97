// The baseline: d3-force-3d on the same test graph, with forces matching
// the engine's spring layout (exact repulsion: theta 0).
import {
  forceCenter,
  forceCollide,
  forceLink,
  forceManyBody,
  forceSimulation,
} from "d3-force-3d";
import { prepareGraph, testGraph } from "../web/src/test-graphs.js";

interface SimNode {
  id: string;
  radius: number;
  x?: number;
  y?: number;
  z?: number;
}

function radius(degree: number): number {
  return 3.5 + Math.pow(degree + 1, 0.62) * 1.7;
}

/** Milliseconds per tick of d3-force-3d on the k-node wiki graph. */
export function d3TickMs(k: number, ticks: number, theta: number): number {
  const g = testGraph(k, "wiki", 0);
  const prepared = prepareGraph(g.notes, g.edges, g.tagColors);
  const nodes: SimNode[] = prepared.nodes.map((n) => ({
    id: n.id,
    radius: radius(n.degree),
  }));
  const links = prepared.links.map((l) => ({
    source: l.source,
    target: l.target,
  }));
  const sim = forceSimulation(nodes, 3)
    .alphaDecay(0.022762775)
    .velocityDecay(0.4)
    .force(
      "link",
      forceLink(links)
        .id((d: SimNode) => d.id)
        .distance(56)
        .strength(0.7),
    )
    .force(
      "charge",
      forceManyBody()
        .strength(-234)
        .distanceMax(900)
        .distanceMin(30)
        .theta(theta),
    )
    .force("center", forceCenter())
    .force(
      "collide",
      forceCollide((d: SimNode) => d.radius + 3),
    )
    .stop();
  sim.tick(1);
  const start = performance.now();
  sim.tick(ticks);
  return (performance.now() - start) / ticks;
}

(window as unknown as { d3TickMs: typeof d3TickMs }).d3TickMs = d3TickMs;
