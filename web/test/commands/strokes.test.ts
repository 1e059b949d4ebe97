import { describe, expect, it } from "vitest";
import {
  isValidStroke,
  normaliseStroke,
  parseKeyString,
  parseStroke,
} from "../../src/lib/core/commands/strokes";

describe("stroke parsing", () => {
  it.each([
    ["mod+k", true],
    ["mod+shift+p", true],
    ["shift+mod+p", false], // modifiers out of order
    ["mod+mod+k", false],
    ["mod+K", false], // upper-case letter
    ["?", true],
    ["shift+/", true],
    ["mod++", true],
    ["+", true],
    ["mod+=", true],
    ["mod+;", true],
    ["space", true],
    [" ", false],
    ["arrowleft", true],
    ["ArrowLeft", false],
    ["f12", true],
    ["f13", false],
    ["shift", true],
    ["mod+shift", false], // a bare modifier stands alone
    ["hyper+k", false],
    ["mod+", false],
    ["", false],
    ["insert", false],
    ["ctrl+alt+delete", true],
    ["é", false],
  ])("%j valid: %j", (text, valid) => {
    expect(isValidStroke(text)).toBe(valid);
  });

  it("splits modifiers and key, the key may be +", () => {
    expect(parseStroke("mod+alt++")).toEqual({ modifiers: ["mod", "alt"], key: "+" });
  });

  it.each([
    ["Shift+Mod+P", "mod+shift+p"],
    ["alt+mod+arrowup", "mod+alt+arrowup"],
    ["SPACE", "space"],
    ["shift+shift+a", undefined],
    ["mod+nope", undefined],
  ])("normalises %j to %j", (text, normal) => {
    expect(normaliseStroke(text)).toBe(normal);
  });

  it.each([
    ["g d", { strokes: ["g", "d"], long: false }],
    ["mod+; n", { strokes: ["mod+;", "n"], long: false }],
    ["a b c", { strokes: ["a", "b", "c"], long: false }],
    ["a b c d", undefined],
    ["long:space", { strokes: ["space"], long: true }],
    ["long:g d", undefined],
    ["g  d", undefined],
    ["g ", undefined],
  ])("key string %j", (text, parsed) => {
    expect(parseKeyString(text)).toEqual(parsed);
  });
});
