import { describe, expect, test } from "vitest";
import { findTarget } from "../../src/editor/reveal";

describe("reveal targets", () => {
  const text = "# Intro\n\npara ^p1\n\n| a |\n|---|\n\n^tbl\n\n## Über Straße";
  test.each([
    ["Intro", "# Intro"],
    ["uber-straße", "## Über Straße"],
    ["Über Straße", "## Über Straße"],
    ["^p1", "para ^p1"],
    ["^tbl", "| a |\n|---|"],
  ])("%s", (target, found) => {
    const r = findTarget(text, target)!;
    expect(text.slice(r.from, r.to)).toBe(found);
  });
  test("unknown targets", () => {
    expect(findTarget(text, "^nope")).toBeUndefined();
    expect(findTarget(text, "nope")).toBeUndefined();
  });
});
