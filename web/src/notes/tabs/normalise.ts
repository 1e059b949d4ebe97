import { groupsOf } from "./tree";
import type { Group, Layout, LayoutNode } from "./types";

/** Shares renormalised to sum to 1; any share that is not a positive number makes them equal. */
export function normaliseSizes(sizes: readonly number[], count: number): number[] {
  const valid =
    sizes.length === count &&
    sizes.every((s) => typeof s === "number" && Number.isFinite(s) && s > 0);
  if (!valid || count === 0) return Array.from({ length: count }, () => 1 / count);
  const total = sizes.reduce((a, b) => a + b, 0);
  return sizes.map((s) => s / total);
}

function shape(node: LayoutNode, drop: (g: Group) => boolean): LayoutNode | undefined {
  if (node.kind === "group") return drop(node) ? undefined : node;
  const sizes0 = normaliseSizes(node.sizes, node.children.length);
  const children: LayoutNode[] = [];
  const sizes: number[] = [];
  node.children.forEach((c, i) => {
    const n = shape(c, drop);
    if (!n) return;
    if (n.kind === "split" && n.direction === node.direction) {
      n.children.forEach((gc, j) => {
        children.push(gc);
        sizes.push(sizes0[i]! * n.sizes[j]!);
      });
    } else {
      children.push(n);
      sizes.push(sizes0[i]!);
    }
  });
  if (children.length === 0) return undefined;
  if (children.length === 1) return children[0];
  return { ...node, children, sizes: normaliseSizes(sizes, children.length) };
}

/**
 * The layout in its one canonical shape: same-direction splits flattened, one-child splits
 * replaced by the child, shares summing to 1, empty groups removed while another group exists.
 * A removed focused group passes focus to the next group in reading order, else the previous.
 */
export function normalise(layout: Layout): Layout {
  const before = groupsOf(layout.root);
  const keepOne = before.every((g) => g.tabs.length === 0);
  // When every group is empty one stays: the focused one, else the first.
  const keeper = keepOne ? (before.find((g) => g.id === layout.focused) ?? before[0]) : undefined;
  const root = shape(layout.root, (g) => g.tabs.length === 0 && g !== keeper) ?? before[0]!;
  const after = groupsOf(root);
  const ids = new Set(after.map((g) => g.id));
  let focused = layout.focused;
  if (!ids.has(focused)) {
    const at = before.findIndex((g) => g.id === focused);
    const next = before.slice(at + 1).find((g) => ids.has(g.id));
    const prev = before
      .slice(0, Math.max(0, at))
      .reverse()
      .find((g) => ids.has(g.id));
    focused = (next ?? prev ?? after[0]!).id;
  }
  return { root, focused, seq: layout.seq };
}
