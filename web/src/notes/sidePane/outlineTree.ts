import type { Heading } from "../outline";

/** The outline as the side pane shows it: headings nested by level, and the current one. */

export interface OutlineNode {
  heading: Heading;
  /** Position in the flat list of headings. */
  index: number;
  children: OutlineNode[];
}

/** Each heading goes under the nearest earlier heading of a lower level. */
export function nestOutline(headings: readonly Heading[]): OutlineNode[] {
  const roots: OutlineNode[] = [];
  const stack: OutlineNode[] = [];
  headings.forEach((heading, index) => {
    const node: OutlineNode = { heading, index, children: [] };
    while (stack.length > 0 && stack[stack.length - 1].heading.level >= heading.level) stack.pop();
    (stack.length > 0 ? stack[stack.length - 1].children : roots).push(node);
    stack.push(node);
  });
  return roots;
}

/** The index of the last heading starting at or before the line, or -1. */
export function currentHeading(headings: readonly Heading[], line: number): number {
  let found = -1;
  for (let i = 0; i < headings.length && headings[i].line <= line; i++) found = i;
  return found;
}
