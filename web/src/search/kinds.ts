import type { HitKind, SearchHit } from "./types";

/**
 * The kinds of search hit the palette knows, one file per area under ./kinds/. A hit of a kind
 * that no area registered is left out.
 */
const modules = import.meta.glob<{ default: HitKind }>("./kinds/*.ts", { eager: true });

const byKind = new Map<string, HitKind>(
  Object.values(modules).map((m) => [m.default.kind, m.default] as const),
);

export function hitKind(kind: string): HitKind | undefined {
  return byKind.get(kind);
}

/** The hits the palette can show, in the service's order. */
export function knownHits(hits: readonly SearchHit[]): SearchHit[] {
  return hits.filter((h) => byKind.has(h.kind));
}

export function hitDestination(hit: SearchHit): string | undefined {
  return byKind.get(hit.kind)?.destination(hit);
}
