import { describe, expect, it } from "vitest";
import {
  conflicts,
  shortcutProblem,
  type ConflictCandidate,
  type ShortcutTarget,
} from "../../src/lib/core/commands/validation";
import {
  canChooseLong,
  emptyRecording,
  recordKeyDown,
  recordKeyUp,
  recordedKey,
  type Recording,
} from "../../src/lib/core/commands/recording";
import { key } from "./fakeDom";

const app: ShortcutTarget = { command: {}, scope: { id: "app", kind: "app" } };
const notes: ShortcutTarget = { command: {}, scope: { id: "notes", kind: "module" } };
const editor: ShortcutTarget = {
  command: {},
  scope: { id: "notes.editor", kind: "region", text: true },
};
const canvas: ShortcutTarget = { command: {}, scope: { id: "diagrams.canvas", kind: "region" } };
const held: ShortcutTarget = {
  command: { whileHeld: () => undefined },
  scope: { id: "diagrams.canvas", kind: "region" },
};

describe("recording validation, in order", () => {
  it.each([
    ["Mod+K", app, "Not a valid shortcut"],
    ["mod+k mod+k mod+k mod+k", app, "Not a valid shortcut"],
    ["mod+w", app, "The browser keeps this shortcut"],
    ["mod+shift+t", canvas, "The browser keeps this shortcut"],
    ["mod+5", editor, "The browser keeps this shortcut"],
    ["ctrl+tab", app, "The browser keeps this shortcut"],
    ["alt+d", canvas, "The browser keeps this shortcut"],
    // The first failing stroke decides, stroke by stroke.
    ["mod+; mod+w", app, "The browser keeps this shortcut"],
    ["f5", canvas, "The browser keeps this key"],
    ["f12", app, "The browser keeps this key"],
    ["ctrl+alt+k", app, "Screen readers use this shortcut"],
    ["tab", app, "This key is needed to navigate the page"],
    ["shift+tab", notes, "This key is needed to navigate the page"],
    ["escape", app, "This key is needed to navigate the page"],
    ["shift", app, "Add a key to this modifier"],
    ["g shift", app, "Add a key to this modifier"],
    ["mod+f", app, "The browser uses this shortcut outside the diagram canvas and editors"],
    ["f3", notes, "The browser uses this shortcut outside the diagram canvas and editors"],
    ["mod+=", app, "The browser uses this shortcut outside the diagram canvas and editors"],
    ["mod+f", canvas, undefined],
    ["x", editor, "This key types in the editor"],
    ["shift+enter", editor, "This key types in the editor"],
    ["x", app, "Hold ⌘, Ctrl or Alt so it doesn't fire while typing"],
    ["enter", notes, "Hold ⌘, Ctrl or Alt so it doesn't fire while typing"],
    ["?", app, undefined],
    ["x", canvas, undefined],
    ["g d", app, undefined],
    ["mod+k", app, undefined],
    ["mod+alt+x", editor, undefined],
    ["long:mod+j", app, undefined],
  ])("%j for %o: %j", (key, target, message) => {
    expect(shortcutProblem(key, target, "other", { recording: true })).toBe(message);
  });

  it.each([
    ["shift", undefined],
    ["space", undefined],
    ["alt+h", undefined],
    ["space x", "A held key can't be a sequence"],
    ["mod+space", "Hold a key without ⌘ or Ctrl"],
    ["mod", undefined], // the bare modifier of a gesture
    // The stroke checks still come first for held commands.
    ["f11", "The browser keeps this key"],
  ])("held command: %j gives %j", (key, message) => {
    expect(shortcutProblem(key, held, "other", { recording: true })).toBe(message);
  });

  it("Tab in a text region and Escape for a region command pass outside recording only", () => {
    expect(shortcutProblem("tab", editor, "other")).toBe("This key types in the editor");
    expect(shortcutProblem("tab", editor, "other", { recording: true })).toBe(
      "This key is needed to navigate the page",
    );
    expect(shortcutProblem("escape", canvas, "other")).toBeUndefined();
    expect(shortcutProblem("escape", canvas, "other", { recording: true })).toBe(
      "This key is needed to navigate the page",
    );
  });

  it("Ctrl+Tab elsewhere is written mod+tab and still kept by the browser", () => {
    expect(shortcutProblem("mod+tab", app, "other")).toBe("The browser keeps this shortcut");
    expect(shortcutProblem("mod+tab", app, "mac")).toBeUndefined();
  });
});

describe("conflicts", () => {
  const b = (
    command: string,
    key: string,
    extra: Partial<ConflictCandidate> = {},
  ): ConflictCandidate => ({
    command,
    key,
    scopes: ["app"],
    ...extra,
  });
  it.each([
    ["equal keys", b("a", "mod+k"), b("b", "mod+k"), true],
    ["same command", b("a", "mod+k"), b("a", "mod+k"), false],
    ["a prefix", b("a", "g"), b("b", "g d"), true],
    ["the other way", b("a", "g d"), b("b", "g"), true],
    ["siblings", b("a", "g d"), b("b", "g h"), false],
    ["different scopes", b("a", "mod+k"), b("b", "mod+k", { scopes: ["notes"] }), false],
    [
      "shared also-in scope",
      b("a", "mod+z", { scopes: ["editor.text", "notes.table.cell"] }),
      b("b", "mod+z", { scopes: ["notes.table.cell"] }),
      true,
    ],
    ["a gesture", b("a", "shift", { gesture: true }), b("b", "shift"), false],
    ["long against normal", b("a", "long:mod+j"), b("b", "mod+j"), false],
    ["a when condition", b("a", "enter", { hasWhen: true }), b("b", "enter"), false],
    [
      "a when condition in a text region",
      b("a", "enter", { hasWhen: true, textRegion: true }),
      b("b", "enter", { textRegion: true }),
      true,
    ],
  ])("%s: %j", (_, x, y, expected) => {
    expect(conflicts(x, y)).toBe(expected);
  });
});

describe("recording strokes", () => {
  const press = (r: Recording, e: ReturnType<typeof key>, held = false) =>
    recordKeyUp(recordKeyDown(r, e, "other", held), e, "other", held);
  const ctrl = key("Control", { ctrl: true, code: "ControlLeft" });
  const ctrlUp = key("Control", { code: "ControlLeft" });

  it("each press adds a stroke, at most three", () => {
    let r = emptyRecording;
    for (const k of ["a", "b", "c", "d"]) r = press(r, key(k));
    expect(recordedKey(r)).toBe("a b c");
  });

  it("Ctrl then K records mod+k, not a bare Ctrl", () => {
    let r = recordKeyDown(emptyRecording, ctrl, "other", false);
    r = recordKeyDown(r, key("k", { ctrl: true }), "other", false);
    r = recordKeyUp(r, ctrlUp, "other", false);
    expect(recordedKey(r)).toBe("mod+k");
  });

  it("a modifier pressed and released alone is one whole stroke", () => {
    let r = recordKeyDown(emptyRecording, ctrl, "other", true);
    r = recordKeyUp(r, ctrlUp, "other", true);
    expect(recordedKey(r)).toBe("mod");
    r = press(r, key("a"), true);
    expect(recordedKey(r)).toBe("mod");
  });

  it("a held command takes one stroke; long press only for one stroke of a normal command", () => {
    const held = press(press(emptyRecording, key(" ", { code: "Space" }), true), key("x"), true);
    expect(recordedKey(held)).toBe("space");
    expect(canChooseLong(held, true)).toBe(false);
    const one = press(emptyRecording, key("j", { ctrl: true }));
    expect(canChooseLong(one, false)).toBe(true);
    expect(recordedKey({ ...one, long: true })).toBe("long:mod+j");
    const two = press({ ...one, long: true }, key("k"));
    expect(canChooseLong(two, false)).toBe(false);
    expect(recordedKey(two)).toBe("mod+j k");
  });
});
