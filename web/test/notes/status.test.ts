import { describe, expect, it } from "vitest";
import {
  countsText,
  shownText,
  statusText,
  storageText,
  wordCount,
} from "../../src/notes/editor/status";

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

  const id = "0b0e5a52-8a43-4d0e-9c53-0f6a2f8f1a11";
  const titles = new Map([[id, { title: "Linear algebra", state: "live" as const }]]);
  it.each([
    [`See @[${id}] now`, "See Linear algebra now", "4 words · 22 characters"],
    [
      `@[${id}|LA] and @[${id}#Proofs]`,
      "LA and Linear algebra › Proofs",
      "6 words · 30 characters",
    ],
    [`\`@[${id}]\` stays`, `\`@[${id}]\` stays`, "2 words · 47 characters"],
    [`@[${id.replace("0b", "ff")}]`, "Unknown note", "2 words · 12 characters"],
  ])("counts %j as shown", (body, shown, counts) => {
    expect(shownText(body, titles)).toBe(shown);
    expect(countsText(body, "en", titles)).toBe(counts);
  });
});
