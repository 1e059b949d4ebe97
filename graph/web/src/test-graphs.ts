// Test graphs: k fake notes with tags from a linear congruential generator,
// and links from one of three generators seeded by the regenerate count, so
// the same size, generator and count always give the same graph.

export type GeneratorName = "wiki" | "powerlaw" | "random";

export interface FakeNote {
  id: string;
  title: string;
  tags: string[];
  createdAt?: string;
  updatedAt?: string;
}

export interface GraphEdge {
  source: string;
  target: string;
}

export interface TagColor {
  name: string;
  color: string;
}

export interface TestGraph {
  notes: FakeNote[];
  edges: GraphEdge[];
  tagColors: TagColor[];
}

export const fakeTagColors = [
  "#6366f1",
  "#ec4899",
  "#f59e0b",
  "#10b981",
  "#06b6d4",
  "#ef4444",
  "#8b5cf6",
  "#84cc16",
];

/** state = state * 1664525 + 1013904223 mod 2^32; value = state / 2^32. */
export function lcg(seed = 12345): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

/** 32-bit FNV-1a over UTF-16 code units. */
export function fnv1a(text: string): number {
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619) >>> 0;
  }
  return h >>> 0;
}

/** mulberry32: state += 1831565813 each draw. */
export function mulberry32(seed: number): () => number {
  let a = seed | 0;
  return () => {
    a = (a + 1831565813) | 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const generatorTags: Record<GeneratorName, string> = {
  powerlaw: "power\0",
  wiki: "wiki\0",
  random: "",
};

/** The seed text: "<c>" NUL when c > 0, the generator's tag, the sorted ids joined by NUL. */
export function seedText(count: number, generator: GeneratorName, sortedIds: string[]): string {
  return (count > 0 ? `${count}\0` : "") + generatorTags[generator] + sortedIds.join("\0");
}

class LinkSet {
  readonly edges: GraphEdge[] = [];
  private readonly seen = new Set<string>();
  /** Adds an undirected link; false for a self-link or a repeat. */
  add(a: string, b: string): boolean {
    if (a === b) return false;
    const key = a < b ? `${a}\0${b}` : `${b}\0${a}`;
    if (this.seen.has(key)) return false;
    this.seen.add(key);
    this.edges.push({ source: a, target: b });
    return true;
  }
}

function pick<T>(list: T[], random: () => number): T {
  return list[Math.floor(random() * list.length)];
}

function shuffled(ids: string[], random: () => number): string[] {
  const keyed = ids.map((id) => ({ id, key: random() }));
  keyed.sort((a, b) => a.key - b.key);
  return keyed.map((k) => k.id);
}

function randomLinks(sorted: string[], random: () => number): GraphEdge[] {
  const links = new LinkSet();
  const order = shuffled(sorted, random);
  for (let i = 0; i + 1 < order.length; i++) links.add(order[i], order[i + 1]);
  for (const id of sorted) {
    const extra = Math.floor(random() * 3);
    for (let e = 0; e < extra; e++) links.add(id, pick(sorted, random));
  }
  return links.edges;
}

function powerLawLinks(sorted: string[], random: () => number): GraphEdge[] {
  const links = new LinkSet();
  const order = shuffled(sorted, random);
  if (order.length === 0) return [];
  const pool = [order[0]];
  for (let p = 1; p < order.length; p++) {
    const id = order[p];
    const r = random();
    const m = r < 0.62 ? 1 : r < 0.9 ? 2 : 3;
    const want = Math.min(m, p);
    const targets: string[] = [];
    for (let tries = 0; targets.length < want && tries < 6 * m; tries++) {
      const t = pick(pool, random);
      if (t !== id && !targets.includes(t)) targets.push(t);
    }
    for (const t of targets) {
      if (links.add(id, t)) pool.push(id, t);
    }
  }
  return links.edges;
}

function wikiLinks(sorted: string[], random: () => number): GraphEdge[] {
  const links = new LinkSet();
  const k = sorted.length;
  const order = shuffled(sorted, random);
  const topics = Math.max(2, Math.min(k, Math.round(Math.sqrt(k) / 2)));
  const weights = Array.from({ length: topics }, (_, j) => 1 / (j + 1));
  const total = weights.reduce((a, b) => a + b, 0);
  const topicPools: string[][] = Array.from({ length: topics }, () => []);
  const global: string[] = [];
  const link = (a: string, b: string, topic: number) => {
    if (!links.add(a, b)) return;
    global.push(a, b);
    topicPools[topic].push(a, b);
  };
  for (let p = 0; p < order.length; p++) {
    const id = order[p];
    if (p < topics) {
      const other = global.length > 0 ? pick(global, random) : order[0];
      link(id, other, p);
      topicPools[p].push(id, id, id);
      continue;
    }
    let r = random() * total;
    let topic = 0;
    while (topic < topics - 1 && r >= weights[topic]) {
      r -= weights[topic];
      topic++;
    }
    const count = random() < 0.7 ? 1 : 2;
    for (let c = 0; c < count; c++) link(id, pick(topicPools[topic], random), topic);
    if (random() < 0.07 && global.length > 0) link(id, pick(global, random), topic);
  }
  return links.edges;
}

/** The test graph of k notes (k > 0) from a generator and regenerate count. */
export function testGraph(k: number, generator: GeneratorName, count: number): TestGraph {
  const tagDraw = lcg(12345);
  const notes: FakeNote[] = [];
  for (let i = 0; i < k; i++) {
    const tags: string[] = [];
    if (tagDraw() >= 1 / 6) tags.push(`fake-tag-${Math.floor(tagDraw() * 8)}`);
    notes.push({ id: `fake-${i}`, title: `Fake note ${i + 1}`, tags });
  }
  const sorted = notes.map((n) => n.id).sort();
  const random = mulberry32(fnv1a(seedText(count, generator, sorted)));
  const edges =
    generator === "random"
      ? randomLinks(sorted, random)
      : generator === "powerlaw"
        ? powerLawLinks(sorted, random)
        : wikiLinks(sorted, random);
  const tagColors = fakeTagColors.map((color, j) => ({ name: `fake-tag-${j}`, color }));
  return { notes, edges, tagColors };
}

export interface PreparedNode {
  id: string;
  title: string;
  degree: number;
  color: string | null;
}

export interface PreparedGraph {
  nodes: PreparedNode[];
  links: GraphEdge[];
}

/**
 * The graph handed to the controller: every note in order with its degree
 * and the colour of its first tag; links in order without self-links,
 * unknown endpoints and repeats of an unordered pair (the first one wins and
 * keeps its direction).
 */
export function prepareGraph(
  notes: { id: string; title: string; tags: string[] }[],
  edges: GraphEdge[],
  tagColors: TagColor[],
): PreparedGraph {
  const colors = new Map(tagColors.map((t) => [t.name, t.color]));
  const index = new Map(notes.map((n, i) => [n.id, i]));
  const degree = new Array<number>(notes.length).fill(0);
  const seen = new Set<string>();
  const links: GraphEdge[] = [];
  for (const e of edges) {
    if (e.source === e.target) continue;
    const a = index.get(e.source);
    const b = index.get(e.target);
    if (a === undefined || b === undefined) continue;
    const key = a < b ? `${a} ${b}` : `${b} ${a}`;
    if (seen.has(key)) continue;
    seen.add(key);
    links.push({ source: e.source, target: e.target });
    degree[a]++;
    degree[b]++;
  }
  const nodes = notes.map((n, i) => ({
    id: n.id,
    title: n.title,
    degree: degree[i],
    color: (n.tags.length > 0 && colors.get(n.tags[0])) || null,
  }));
  return { nodes, links };
}
