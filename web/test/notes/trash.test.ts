import { describe, expect, it } from "vitest";
import { contentsText } from "../../src/notes/pages/trashTexts";

describe("what went to the trash with a folder", () => {
  it.each([
    [0, 0, "empty"],
    [1, 0, "1 note, 0 subfolders"],
    [2, 1, "2 notes, 1 subfolder"],
  ])("%i notes and %i subfolders read %j", (notes, folders, want) => {
    expect(contentsText(notes, folders)).toBe(want);
  });
});
