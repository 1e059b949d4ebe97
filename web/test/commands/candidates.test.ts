import { describe, expect, it } from "vitest";
import { strokeCandidates } from "../../src/lib/core/commands/candidates";
import { key } from "./fakeDom";

describe("key events to stroke candidates", () => {
  it.each([
    [
      "Shift+/ gives ? and shift+/",
      key("?", { shift: true, code: "Slash" }),
      "other",
      ["?", "shift+/"],
    ],
    ["Ctrl+K elsewhere", key("k", { ctrl: true }), "other", ["mod+k"]],
    ["Cmd+K on a Mac", key("k", { meta: true }), "mac", ["mod+k"]],
    ["Ctrl+K on a Mac is ctrl", key("k", { ctrl: true }), "mac", ["ctrl+k"]],
    ["Win+K elsewhere is meta", key("k", { meta: true }), "other", ["meta+k"]],
    ["Shift+letter keeps shift", key("A", { shift: true }), "other", ["shift+a"]],
    ["Mac Alt+N uses the physical key", key("Dead", { alt: true, code: "KeyN" }), "mac", ["alt+n"]],
    [
      "Mac Alt+Shift+/ uses the physical key",
      key("¿", { alt: true, shift: true, code: "Slash" }),
      "mac",
      ["alt+shift+/"],
    ],
    [
      "Mac Alt+] uses the physical key",
      key("‘", { alt: true, code: "BracketRight" }),
      "mac",
      ["alt+]"],
    ],
    ["Alt+] elsewhere", key("]", { alt: true, code: "BracketRight" }), "other", ["alt+]"]],
    [
      "Ctrl+Shift+. gives mod+> and mod+shift+.",
      key(">", { ctrl: true, shift: true, code: "Period" }),
      "other",
      ["mod+>", "mod+shift+."],
    ],
    [
      "Shift+1 gives ! and shift+1",
      key("!", { shift: true, code: "Digit1" }),
      "other",
      ["!", "shift+1"],
    ],
    ["numpad digit", key("7", { code: "Numpad7" }), "other", ["7"]],
    ["space is named", key(" ", { code: "Space" }), "other", ["space"]],
    [
      "named keys are lower-cased",
      key("ArrowLeft", { alt: true, shift: true }),
      "other",
      ["alt+shift+arrowleft"],
    ],
    ["Escape", key("Escape"), "other", ["escape"]],
    ["bare Shift", key("Shift", { shift: true }), "other", ["shift"]],
    ["bare Control elsewhere is mod", key("Control", { ctrl: true }), "other", ["mod"]],
    ["bare Control on a Mac is ctrl", key("Control", { ctrl: true }), "mac", ["ctrl"]],
    ["bare Meta on a Mac is mod", key("Meta", { meta: true }), "mac", ["mod"]],
    ["a non-ASCII letter uses the physical key", key("ö", { code: "Semicolon" }), "other", [";"]],
    ["an unknown dead key yields nothing", key("Dead", { code: "IntlRo" }), "other", []],
  ] as const)("%s", (_, event, platform, expected) => {
    expect(strokeCandidates(event, platform)).toEqual(expected);
  });
});
