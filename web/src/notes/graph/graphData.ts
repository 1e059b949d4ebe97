// The answer of GET /api/notes/graph as the page uses it.
import type { GraphEdge, TagColor } from "./engine";

export interface GraphData {
  edges: GraphEdge[];
  tagColors: TagColor[];
}

const isText = (v: unknown): v is string => typeof v === "string";

/** The answer read defensively: entries of the wrong shape are left out. */
export function graphDataOf(raw: unknown): GraphData {
  const o = (raw && typeof raw === "object" ? raw : {}) as Record<string, unknown>;
  const list = (v: unknown) => (Array.isArray(v) ? (v as Record<string, unknown>[]) : []);
  return {
    edges: list(o.edges)
      .filter((e) => e && isText(e.source) && isText(e.target))
      .map((e) => ({ source: e.source as string, target: e.target as string })),
    tagColors: list(o.tagColors)
      .filter((t) => t && isText(t.name) && isText(t.color))
      .map((t) => ({ name: t.name as string, color: t.color as string })),
  };
}
