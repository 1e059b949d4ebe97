import { describe, expect, it } from "vitest";
import { countsText, statusText, storageText, wordCount } from "../../src/notes/editor/status";

describe("status line", () => {
  it.each([
    ["saved", undefined, "Saved"],
    ["dirty", undefined, "Saving…"],
    ["saving", undefined, "Saving…"],
    ["merging", undefined, "Saving…"],
    [
      "error",
      "Could not reach the server.",
      "Could not save: Could not reach the server. Retrying…",
    ],
    ["error", undefined, "Could not save: unknown error. Retrying…"],
    ["conflict", undefined, "Not saved: changed elsewhere"],
  ] as const)("%s with %j reads %j", (status, error, want) => {
    expect(statusText({ status, error })).toBe(want);
  });

  it("says so when unsaved edits could not be stored on this device", () => {
    expect(storageText("failed", true)).toMatch(/not stored on this device/);
    expect(storageText("without-base", true)).toBeUndefined();
    expect(storageText("failed", false)).toBeUndefined();
  });

  it.each([
    ["", 0, "0 words · 0 characters"],
    ["  one  ", 1, "1 word · 7 characters"],
    ["a b\nc", 3, "3 words · 5 characters"],
  ])("counts %j", (body, words, text) => {
    expect(wordCount(body)).toBe(words);
    expect(countsText(body, "en")).toBe(text);
  });

  it("groups digits", () => {
    expect(countsText("x".repeat(1234), "en")).toBe("1 word · 1,234 characters");
  });
});
