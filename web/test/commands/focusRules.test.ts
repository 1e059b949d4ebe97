import { describe, expect, it } from "vitest";
import { controlKeeps, focusKindOf, type FocusKind } from "../../src/lib/core/commands/focusRules";
import { el } from "./fakeDom";

describe("what the focused control keeps", () => {
  const rows: [FocusKind, string, "mac" | "other", boolean][] = [
    // Text regions keep typing: printable keys even when bound, Mac Alt characters.
    ["text-region", "?", "other", true],
    ["text-region", "g", "other", true],
    ["text-region", "shift+/", "other", true],
    ["text-region", "space", "other", true],
    ["text-region", "enter", "other", false],
    ["text-region", "tab", "other", false],
    ["text-region", "backspace", "other", false],
    ["text-region", "mod+b", "other", false],
    ["text-region", "alt+n", "mac", true],
    ["text-region", "alt+shift+/", "mac", true],
    ["text-region", "alt+n", "other", false],
    ["text-region", "alt+arrowleft", "mac", false],
    // Plain text fields: every plain stroke, the editing strokes, word moves, Escape.
    ["text-field", "g", "other", true],
    ["text-field", "shift+a", "other", true],
    ["text-field", "escape", "other", true],
    ["text-field", "enter", "other", true],
    ["text-field", "f2", "other", false],
    ["text-field", "shift+f3", "other", false],
    ["text-field", "mod+a", "other", true],
    ["text-field", "mod+shift+z", "other", true],
    ["text-field", "mod+y", "other", true],
    ["text-field", "mod+k", "other", false],
    ["text-field", "mod+arrowleft", "other", true],
    ["text-field", "mod+shift+arrowleft", "other", true],
    ["text-field", "alt+backspace", "mac", true],
    ["text-field", "mod+alt+arrowleft", "other", false],
    ["text-field", "alt+n", "mac", true],
    ["text-field", "alt+n", "other", false],
    // A field that is a command region lets Escape through.
    ["region-field", "escape", "other", false],
    ["region-field", "g", "other", true],
    // Buttons keep Space and Enter only.
    ["button", "space", "other", true],
    ["button", "enter", "other", true],
    ["button", "g", "other", false],
    ["none", "?", "other", false],
    ["none", "space", "other", false],
  ];
  it.each(rows)("%s keeps %j on %s: %j", (kind, stroke, platform, keeps) => {
    expect(controlKeeps(kind, stroke, platform)).toBe(keeps);
  });

  it("classifies the focused element", () => {
    const editor = el("div", { "data-command-region": "notes.editor", "data-command-text": "" });
    const content = el("div", { contenteditable: "true" }, editor);
    const findField = el("input", {}, editor);
    const palette = el("input", { "data-command-region": "palette" });
    const cases: [ReturnType<typeof el> | null, FocusKind][] = [
      [el("input"), "text-field"],
      [el("input", { type: "search" }), "text-field"],
      [el("input", { type: "checkbox", role: "switch" }), "button"],
      [el("textarea"), "text-field"],
      [el("select"), "text-field"],
      [el("div", { contenteditable: "" }), "text-field"],
      [el("div", { role: "textbox" }), "text-field"],
      [content, "text-region"],
      [findField, "text-field"],
      [palette, "region-field"],
      [el("button"), "button"],
      [el("a", { href: "/x" }), "button"],
      [el("a"), "none"],
      [el("div", { role: "tab" }), "button"],
      [el("div"), "none"],
      [null, "none"],
    ];
    for (const [element, kind] of cases) expect(focusKindOf(element)).toBe(kind);
  });
});
