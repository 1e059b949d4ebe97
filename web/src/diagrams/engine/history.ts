import type { Element } from "../scene/types";

/**
 * Undo entries hold, per element, the fields a local change set: their values before and
 * after. Undoing resets only the fields that still hold this device's "after" values, so a
 * change merged in from elsewhere since is not taken back. `null` before means the element did
 * not exist (undo deletes it).
 */
export interface UndoEntry {
  changes: Map<string, { before: Partial<Element> | null; after: Partial<Element> }>;
}

const SKIP = new Set(["version", "versionNonce", "updated", "id"]);
const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

/** The fields that differ between two copies of an element. */
export function changedFields(before: Element | undefined, after: Element): Partial<Element> {
  const out: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(after)) {
    if (SKIP.has(k)) continue;
    if (!before || !same((before as unknown as Record<string, unknown>)[k], v)) out[k] = v;
  }
  return out as Partial<Element>;
}

/**
 * The patch that takes an entry back on the current element: fields still holding the
 * entry's "after" value go back to "before"; others are left as they are now.
 */
export function reversal(
  current: Element | undefined,
  change: { before: Partial<Element> | null; after: Partial<Element> },
): Partial<Element> | null {
  if (!current) return null;
  if (change.before === null) return current.isDeleted ? null : { isDeleted: true };
  const patch: Record<string, unknown> = {};
  const now = current as unknown as Record<string, unknown>;
  for (const [k, v] of Object.entries(change.after)) {
    if (same(now[k], v)) patch[k] = (change.before as Record<string, unknown>)[k];
  }
  return Object.keys(patch).length ? (patch as Partial<Element>) : null;
}
