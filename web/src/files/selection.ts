/**
 * The explorer's multiple selection over rows named by key, in display order. Every function
 * is pure: it takes the current selection and returns the next.
 *
 * The anchor is the last row selected by a plain or a toggling click; a shift click (or a
 * shifted arrow key) selects the range from the anchor to the row, replacing the selection.
 */

export interface Selection {
  selected: ReadonlySet<string>;
  anchor?: string;
}

export const emptySelection: Selection = { selected: new Set() };

export function selectOnly(key: string): Selection {
  return { selected: new Set([key]), anchor: key };
}

export function toggle(s: Selection, key: string): Selection {
  const selected = new Set(s.selected);
  if (selected.delete(key)) return { selected, anchor: s.anchor };
  selected.add(key);
  return { selected, anchor: key };
}

/** The rows from the anchor to the key; without an anchor still in the list, the key alone. */
export function selectRange(s: Selection, order: readonly string[], key: string): Selection {
  const to = order.indexOf(key);
  if (to < 0) return s;
  const anchor = s.anchor !== undefined && order.includes(s.anchor) ? s.anchor : key;
  const from = order.indexOf(anchor);
  const [lo, hi] = from <= to ? [from, to] : [to, from];
  return { selected: new Set(order.slice(lo, hi + 1)), anchor };
}

export function selectAll(order: readonly string[]): Selection {
  return { selected: new Set(order), anchor: order[0] };
}

/** Rows that left the list leave the selection (and the anchor). */
export function keepListed(s: Selection, order: readonly string[]): Selection {
  const listed = new Set(order);
  const gone = [...s.selected].some((k) => !listed.has(k));
  const anchorGone = s.anchor !== undefined && !listed.has(s.anchor);
  if (!gone && !anchorGone) return s;
  return {
    selected: new Set([...s.selected].filter((k) => listed.has(k))),
    anchor: anchorGone ? undefined : s.anchor,
  };
}

export type Step = "up" | "down" | "first" | "last";

/** The row the focus goes to from a row (or from nowhere: the first row, or the last for "up"/"last"). */
export function stepFrom(
  order: readonly string[],
  from: string | undefined,
  step: Step,
): string | undefined {
  if (order.length === 0) return undefined;
  const at = from === undefined ? -1 : order.indexOf(from);
  switch (step) {
    case "first":
      return order[0];
    case "last":
      return order[order.length - 1];
    case "down":
      return order[at < 0 ? 0 : Math.min(at + 1, order.length - 1)];
    case "up":
      return order[at < 0 ? order.length - 1 : Math.max(at - 1, 0)];
  }
}

/** A focus move by keyboard: selects the row it lands on, or with Shift the range to it. */
export function moveByKey(
  s: Selection,
  order: readonly string[],
  from: string | undefined,
  step: Step,
  shift: boolean,
): { selection: Selection; focus: string | undefined } {
  const focus = stepFrom(order, from, step);
  if (focus === undefined) return { selection: s, focus };
  if (!shift) return { selection: selectOnly(focus), focus };
  const anchored =
    s.anchor !== undefined && order.includes(s.anchor) ? s : { ...s, anchor: from ?? focus };
  return { selection: selectRange(anchored, order, focus), focus };
}
