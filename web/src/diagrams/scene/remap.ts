import { newId } from "./ids";
import type { Element } from "./types";

/**
 * Pasted and imported elements get fresh ids (and fresh group ids), with every reference
 * among them rewritten: `groupIds`, a text's `containerId`, `boundElements`, both arrow
 * bindings and `frameId`. A reference to an element outside the set is dropped, so a pasted
 * arrow never binds to some other shape of the drawing.
 */
export function remapIds(elements: readonly Element[]): Element[] {
  const ids = new Map<string, string>();
  const groups = new Map<string, string>();
  for (const e of elements) ids.set(e.id, newId());
  const group = (g: string) => {
    if (!groups.has(g)) groups.set(g, newId());
    return groups.get(g)!;
  };
  return elements.map((e) => {
    const c: Element = structuredClone(e);
    c.id = ids.get(e.id)!;
    c.groupIds = e.groupIds.map(group);
    c.frameId = e.frameId ? (ids.get(e.frameId) ?? null) : null;
    if (e.type === "text") c.containerId = e.containerId ? (ids.get(e.containerId) ?? null) : null;
    if (e.boundElements) {
      const kept = e.boundElements
        .filter((b) => ids.has(b.id))
        .map((b) => ({ ...b, id: ids.get(b.id)! }));
      c.boundElements = kept.length ? kept : null;
    }
    for (const end of ["startBinding", "endBinding"] as const) {
      const b = e[end];
      if (b) c[end] = ids.has(b.elementId) ? { ...b, elementId: ids.get(b.elementId)! } : null;
    }
    return c;
  });
}
