import type { Element, UnknownElement } from "./types";

/**
 * Merging two versions of a scene element by element. For each id the local element wins when
 * it is being edited right now, when its `version` is higher, or when the versions are equal and
 * its `versionNonce` is lower than or equal to the remote's; the lower nonce winning on equal
 * versions makes both sides pick the same element. A deletion is a change like any other.
 *
 * The result keeps the remote elements' list order with the local-only elements after them,
 * then sorts by the winners' order keys, so a layer change on one side survives the other's
 * save. Keys compare as plain strings (ties by id) — the order `fractional-indexing` defines.
 */
export function mergeElements(
  local: readonly Element[],
  remote: readonly Element[],
  editing: ReadonlySet<string> = new Set(),
): Element[] {
  const localById = new Map(local.map((e) => [e.id, e]));
  const out: Element[] = [];
  const taken = new Set<string>();
  for (const r of remote) {
    const l = localById.get(r.id);
    out.push(l && localWins(l, r, editing) ? l : r);
    taken.add(r.id);
  }
  for (const l of local) if (!taken.has(l.id)) out.push(l);
  return sortByOrderKey(out);
}

function localWins(l: Element, r: Element, editing: ReadonlySet<string>): boolean {
  if (editing.has(l.id)) return true;
  if (l.version !== r.version) return l.version > r.version;
  return l.versionNonce <= r.versionNonce;
}

export function sortByOrderKey(elements: Element[]): Element[] {
  const position = new Map(elements.map((e, i) => [e.id, i]));
  return elements.sort((a, b) => {
    if (a.index !== b.index) return a.index < b.index ? -1 : 1;
    if (a.id !== b.id) return a.id < b.id ? -1 : 1;
    return position.get(a.id)! - position.get(b.id)!;
  });
}

/** Unknown-type elements: the remote ones, with local ones it lacks appended. */
export function mergeUnknown(
  local: readonly UnknownElement[],
  remote: readonly UnknownElement[],
): UnknownElement[] {
  const ids = new Set(remote.map((u) => u.id));
  return [...remote, ...local.filter((u) => !ids.has(u.id))];
}

/** Whether two element lists hold the same versions of the same elements in one order. */
export function sameElements(a: readonly Element[], b: readonly Element[]): boolean {
  if (a.length !== b.length) return false;
  return a.every(
    (e, i) =>
      e.id === b[i]!.id && e.version === b[i]!.version && e.versionNonce === b[i]!.versionNonce,
  );
}
