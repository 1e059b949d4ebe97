import { describe, expect, it } from "vitest";
import { ease, easeAll } from "../../../graph/web/src/easing";

// The theme wipe's edge follows the page's own CSS timing in the worker.
describe("CSS easings", () => {
  it.each([
    ["linear", 0.3, 0.3],
    ["ease-out", 0, 0],
    ["ease-out", 1, 1],
    ["ease-out", 0.5, 0.6846],
    ["ease-in", 0.5, 0.3154],
    ["ease", 0.5, 0.8024],
    ["cubic-bezier(0, 0, 0.58, 1)", 0.5, 0.6846],
    ["cubic-bezier(0.42, 0, 1, 1)", 0.25, 0.0935],
    ["steps(4, end)", 0.3, 0.25],
    ["steps(4, start)", 0.3, 0.5],
    ["something-new", 0.4, 0.4],
    ["ease-out", 1.5, 1],
    ["ease-out", -1, 0],
  ])("%s at %d", (easing, t, value) => expect(ease(easing, t)).toBeCloseTo(value, 3));

  it("chains the animation's easing and its keyframes' in order", () => {
    expect(easeAll(["linear", "ease-out"], 0.5)).toBeCloseTo(0.6846, 3);
    expect(easeAll(["steps(2, end)", "linear"], 0.7)).toBe(0.5);
  });
});
