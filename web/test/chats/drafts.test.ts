import { describe, expect, it } from "vitest";
import { readDrafts } from "../../src/chats/drafts";

describe("chat drafts read from storage", () => {
  it.each([
    ["a bare string reads as text", { new: "hi" }, { new: { text: "hi", files: [] } }],
    ["an empty string is no draft", { a: "" }, {}],
    ["wrong shapes are dropped", { a: 3, b: { text: 1 }, c: { text: "x", files: "no" } }, {}],
    [
      "files keep only well-shaped entries",
      { a: { text: "", files: [{ id: "f", name: "n" }, { id: 2 }] } },
      { a: { text: "", files: [{ id: "f", name: "n" }] } },
    ],
    ["not an object reads as none", ["x"], {}],
  ])("%s", (_name, raw, expected) => {
    expect(readDrafts(raw)).toEqual(expected);
  });
});
