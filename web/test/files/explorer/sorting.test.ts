import { describe, expect, it } from "vitest";
import {
  afterHeadingClick,
  ariaSortOf,
  sortArrowOf,
  sortOptionOf,
  sortOptions,
  sortStateOf,
} from "../../../src/files/sorting";

describe("the Sort by choices", () => {
  it.each([
    ["Name (A to Z)", "name", "asc"],
    ["Name (Z to A)", "name", "desc"],
    ["Newest first", "updated_at", "desc"],
    ["Oldest first", "updated_at", "asc"],
    ["Largest first", "size", "desc"],
    ["Smallest first", "size", "asc"],
  ] as const)("%s is sort %s, %s, and back", (label, sort, direction) => {
    const option = sortOptions.find((o) => o.label === label)!;
    expect(sortStateOf(option.value)).toEqual({ sort, direction });
    expect(sortOptionOf({ sort, direction }).label).toBe(label);
  });

  it("starts with Name (A to Z) and falls back to it for unknown values", () => {
    expect(sortOptions[0]!.label).toBe("Name (A to Z)");
    expect(sortStateOf("nonsense")).toEqual({ sort: "name", direction: "asc" });
  });
});

describe("the column headings", () => {
  it.each([
    [
      "another column sorts ascending",
      { sort: "name", direction: "desc" },
      "size",
      { sort: "size", direction: "asc" },
    ],
    [
      "the active column flips to descending",
      { sort: "size", direction: "asc" },
      "size",
      { sort: "size", direction: "desc" },
    ],
    [
      "and back to ascending",
      { sort: "size", direction: "desc" },
      "size",
      { sort: "size", direction: "asc" },
    ],
  ] as const)("%s", (_n, current, field, next) => {
    expect(afterHeadingClick(current, field)).toEqual(next);
  });

  it.each([
    ["name", "ascending", "↑"],
    ["size", "none", ""],
  ] as const)("%s shows %s", (field, aria, arrow) => {
    const s = { sort: "name", direction: "asc" } as const;
    expect(ariaSortOf(s, field)).toBe(aria);
    expect(sortArrowOf(s, field)).toBe(arrow);
  });

  it("a descending column shows ↓", () => {
    expect(ariaSortOf({ sort: "updated_at", direction: "desc" }, "updated_at")).toBe("descending");
    expect(sortArrowOf({ sort: "updated_at", direction: "desc" }, "updated_at")).toBe("↓");
  });
});
