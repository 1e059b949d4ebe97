import { describe, expect, test } from "vitest";
import vectors from "./mention-vectors.json";
import {
  mentionDisplayText,
  mentionPath,
  mentions,
  mentionSource,
  mentionTitle,
} from "../../src/markdown/mentions";
import type { TitleMap } from "../../src/markdown/titles";

// The vectors are shared with the service's mention parser: both must find exactly these.
describe("mention vectors", () => {
  test.each(vectors.map((v) => [v.note ?? v.input, v] as const))("%s", (_name, v) => {
    const found = mentions(v.input).map(({ from, to, target, heading, block, alias }) =>
      Object.fromEntries(
        Object.entries({ from, to, target, heading, block, alias }).filter(
          ([, x]) => x !== undefined,
        ),
      ),
    );
    expect(found).toEqual(v.mentions);
  });
});

const A = "0b7f6a2e-1c3d-4e5f-8a9b-0c1d2e3f4a5b";
const titles: TitleMap = new Map([
  [A, { title: "Physics", state: "live" }],
  ["11111111-1111-4111-8111-111111111111", { title: "", state: "live" }],
  ["22222222-2222-4222-8222-222222222222", { title: "Old", state: "trashed" }],
  ["33333333-3333-4333-8333-333333333333", { title: "", state: "pending" }],
]);

describe("display texts", () => {
  test.each([
    [{ target: A }, "Physics"],
    [{ target: A, alias: "Phys" }, "Phys"],
    [{ target: A, heading: "Waves" }, "Physics › Waves"],
    [{ target: A, block: "b1", alias: "x" }, "x › ^b1"],
    [{ target: "11111111-1111-4111-8111-111111111111" }, "Untitled"],
    [{ target: "33333333-3333-4333-8333-333333333333" }, "…"],
    [{ target: "44444444-4444-4444-8444-444444444444" }, "Unknown note"],
  ])("%j", (m, text) => expect(mentionDisplayText(m, titles)).toBe(text));

  test("titles of notes that cannot be opened as they are", () => {
    expect(mentionTitle({ target: "22222222-2222-4222-8222-222222222222" }, titles)).toBe(
      "This note is in the trash",
    );
    expect(mentionTitle({ target: "44444444-4444-4444-8444-444444444444" }, titles)).toBe(
      "This note no longer exists (44444444)",
    );
    expect(mentionTitle({ target: A }, titles)).toBeUndefined();
  });

  test("written back and linked", () => {
    expect(mentionSource({ target: A, heading: "Waves", alias: "w" })).toBe(`@[${A}#Waves|w]`);
    expect(mentionSource({ target: A, block: "b1" })).toBe(`@[${A}#^b1]`);
    expect(mentionPath({ target: A, heading: "Über Wellen" })).toBe(`/notes/${A}#uber-wellen`);
    expect(mentionPath({ target: A, block: "b1" })).toBe(`/notes/${A}#^b1`);
  });
});
