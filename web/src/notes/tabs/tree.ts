import type { Group, Layout, LayoutNode, Split } from "./types";

/** The groups in reading order: left to right, top to bottom, depth first. */
export function groupsOf(node: LayoutNode): Group[] {
  return node.kind === "group" ? [node] : node.children.flatMap(groupsOf);
}

export function findGroup(layout: Layout, id: string): Group | undefined {
  return groupsOf(layout.root).find((g) => g.id === id);
}

export function focusedGroup(layout: Layout): Group {
  return findGroup(layout, layout.focused) ?? groupsOf(layout.root)[0]!;
}

export function findSplit(node: LayoutNode, id: string): Split | undefined {
  if (node.kind === "group") return undefined;
  if (node.id === id) return node;
  for (const c of node.children) {
    const s = findSplit(c, id);
    if (s) return s;
  }
  return undefined;
}

/** The split directly holding the node with this id, if any. */
export function parentOf(node: LayoutNode, id: string): Split | undefined {
  if (node.kind === "group") return undefined;
  if (node.children.some((c) => c.id === id)) return node;
  for (const c of node.children) {
    const p = parentOf(c, id);
    if (p) return p;
  }
  return undefined;
}

/** Levels from this node down to its deepest group, the node counting as one. */
export function depthOf(node: LayoutNode): number {
  return node.kind === "group" ? 1 : 1 + Math.max(0, ...node.children.map(depthOf));
}

export function tabCount(node: LayoutNode): number {
  return groupsOf(node).reduce((n, g) => n + g.tabs.length, 0);
}

/** The tree with the node of this id replaced by what `fn` makes of it. */
export function mapNode(
  node: LayoutNode,
  id: string,
  fn: (n: LayoutNode) => LayoutNode,
): LayoutNode {
  if (node.id === id) return fn(node);
  if (node.kind === "group") return node;
  let changed = false;
  const children = node.children.map((c) => {
    const m = mapNode(c, id, fn);
    if (m !== c) changed = true;
    return m;
  });
  return changed ? { ...node, children } : node;
}

export function mapGroup(layout: Layout, id: string, fn: (g: Group) => Group): Layout {
  return {
    ...layout,
    root: mapNode(layout.root, id, (n) => (n.kind === "group" ? fn(n) : n)),
  };
}

/** Every group rewritten by `fn`. */
export function mapGroups(node: LayoutNode, fn: (g: Group) => Group): LayoutNode {
  if (node.kind === "group") return fn(node);
  const children = node.children.map((c) => mapGroups(c, fn));
  return children.every((c, i) => c === node.children[i]) ? node : { ...node, children };
}
