import { describe, expect, test } from "vitest";
import { matchCountText } from "../../src/editor/findCount";
import { noteEditorCommands } from "../../src/editor/commands";
import { codemirrorKey } from "../../src/editor/keys";
import { noteEditorSettingsOf, defaultNoteEditorSettings } from "../../src/editor/settings";
import { parseKeyString } from "../../src/lib/core/commands/strokes";

describe("editor commands", () => {
  const commands = noteEditorCommands();

  test("every default key is a valid registry key string", () => {
    for (const c of commands)
      for (const k of c.keys ?? []) {
        const key = typeof k === "string" ? k : k.key;
        expect(parseKeyString(key), `${c.id}: ${key}`).toBeTruthy();
      }
  });

  test("ids are unique, in the notes.editor scope and the Notes category", () => {
    expect(new Set(commands.map((c) => c.id)).size).toBe(commands.length);
    for (const c of commands) {
      expect(c.scope).toBe("notes.editor");
      expect(c.category).toBe("Notes");
    }
  });

  test("without a view a command lets its key fall through", () => {
    for (const c of commands.filter((c) => c.id !== "notes.link.copy-block"))
      expect(c.run?.({}, undefined, "key")).toBe(false);
  });

  test("copy block link in a read-only pane says why it cannot", () => {
    const notices: string[] = [];
    const copy = commands.find((c) => c.id === "notes.link.copy-block")!;
    copy.run?.({ notice: (m: string) => notices.push(m) }, undefined, "key");
    expect(notices).toEqual(["Switch to editing to copy a block link."]);
  });

  test.each([
    ["mod+shift+[", "Mod-Shift-["],
    ["alt+enter", "Alt-Enter"],
    ["arrowdown", "ArrowDown"],
    ["shift+f3", "Shift-F3"],
    ["alt+`", "Alt-`"],
    ["mod+space", "Mod-Space"],
    ["mod+; n", undefined],
  ])("key %s in the editor's keymap is %s", (key, cm) => expect(codemirrorKey(key)).toBe(cm));
});

describe("notes.editor settings", () => {
  test("missing and wrong values take their defaults, tab size is clamped", () => {
    expect(noteEditorSettingsOf(undefined)).toEqual(defaultNoteEditorSettings);
    const s = noteEditorSettingsOf({
      indent: { tabSize: 12, useTabs: false },
      showLineNumbers: true,
      lineWrapping: "no",
    });
    expect(s.indent).toEqual({ tabSize: 8, useTabs: false, guides: true });
    expect(s.showLineNumbers).toBe(true);
    expect(s.lineWrapping).toBe(true);
    expect(noteEditorSettingsOf({ indent: { tabSize: 0 } }).indent.tabSize).toBe(1);
    expect(noteEditorSettingsOf({ indent: { tabSize: 2.5 } }).indent.tabSize).toBe(4);
  });
});

describe("find panel count", () => {
  test.each([
    [0, false, "No results"],
    [1, false, "1 match"],
    [1234, false, "1,234 matches"],
    [10_000, true, "10,000+ matches"],
  ])("%i", (n, capped, text) => expect(matchCountText(n, capped)).toBe(text));
});
