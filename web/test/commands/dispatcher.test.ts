import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createScopeState } from "../../src/lib/core/commands/activeScopes";
import { buildBindingIndex } from "../../src/lib/core/commands/bindingIndex";
import { createDispatcher, type PendingSequence } from "../../src/lib/core/commands/dispatcher";
import { focusKindOf } from "../../src/lib/core/commands/focusRules";
import { createRegistry } from "../../src/lib/core/commands/registry";
import type { AnyCommand, KeyboardSettings } from "../../src/lib/core/commands/types";
import { el, key, type FakeElement } from "./fakeDom";

/** A page with the app scope, a notes module, a note editor region and a plain field. */
function page(
  commands: AnyCommand[],
  s: Partial<KeyboardSettings> = {},
  platform: "mac" | "other" = "other",
) {
  const registry = createRegistry();
  registry.registerCommands(commands);
  const scopes = createScopeState(registry);
  const settings = { overrides: {}, custom: [], singleKeyShortcuts: true, ...s };
  const announced: string[] = [];
  const pending: (PendingSequence | undefined)[] = [];
  const dispatcher = createDispatcher<FakeElement | null>({
    platform,
    index: () => buildBindingIndex(registry.commands(), platform, settings, registry.command),
    command: registry.command,
    chain: (t) => scopes.chain(t),
    focusKind: (t) => focusKindOf(t),
    announce: (t) => announced.push(t),
    onPending: (p) => pending.push(p),
  });
  const body = el("body");
  const editor = el("div", {}, body);
  scopes.enterRegion(editor, "notes.editor");
  const editorContent = el("div", { contenteditable: "true" }, editor);
  const field = el("input", {}, body);
  const button = el("button", {}, body);
  return {
    registry,
    scopes,
    dispatcher,
    announced,
    pending,
    body,
    editor,
    editorContent,
    field,
    button,
  };
}

function cmd(id: string, scope: string, keys: AnyCommand["keys"], extra: Partial<AnyCommand> = {}) {
  const run = vi.fn();
  const c: AnyCommand = { id, title: id, category: "Test", scope, keys, run, ...extra };
  return { c, run };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("dispatcher: sequences", () => {
  it("g then d within 3 seconds runs the go command once; the hint comes at 400 ms", () => {
    const diagrams = cmd("app.go.diagrams", "app", ["g d"]);
    const dashboard = cmd("app.go.dashboard", "app", ["g h"]);
    const p = page([diagrams.c, dashboard.c]);
    expect(p.dispatcher.keydown(key("g"), p.button)).toBe(true);
    expect(p.dispatcher.pending()?.hint).toBe(false);
    vi.advanceTimersByTime(399);
    expect(p.dispatcher.pending()?.hint).toBe(false);
    vi.advanceTimersByTime(1);
    const hint = p.dispatcher.pending()!;
    expect(hint.hint).toBe(true);
    expect(hint.continuations.map((c) => [c.command.id, c.rest])).toEqual([
      ["app.go.diagrams", ["d"]],
      ["app.go.dashboard", ["h"]],
    ]);
    expect(p.dispatcher.keydown(key("d"), p.button)).toBe(true);
    expect(diagrams.run).toHaveBeenCalledTimes(1);
    expect(dashboard.run).not.toHaveBeenCalled();
    expect(p.dispatcher.pending()).toBeUndefined();
    expect(p.pending.at(-1)).toBeUndefined();
  });

  it("g then z says it is not a shortcut; Escape ends the sequence silently", () => {
    const p = page([cmd("app.go.diagrams", "app", ["g d"]).c]);
    p.dispatcher.keydown(key("g"), null);
    expect(p.dispatcher.keydown(key("z"), null)).toBe(true);
    expect(p.announced).toEqual(["That is not a shortcut"]);
    p.dispatcher.keydown(key("g"), null);
    p.dispatcher.keydown(key("Escape"), null);
    expect(p.announced).toEqual(["That is not a shortcut"]);
    expect(p.dispatcher.pending()).toBeUndefined();
  });

  it("the sequence times out after 3 seconds; the next d is a plain key again", () => {
    const go = cmd("app.go.diagrams", "app", ["g d"]);
    const p = page([go.c]);
    p.dispatcher.keydown(key("g"), null);
    vi.advanceTimersByTime(2999);
    expect(p.dispatcher.pending()).toBeDefined();
    vi.advanceTimersByTime(1);
    expect(p.dispatcher.pending()).toBeUndefined();
    expect(p.dispatcher.keydown(key("d"), null)).toBe(false);
    expect(go.run).not.toHaveBeenCalled();
  });

  it("a disabled target is announced as not available", () => {
    const go = cmd("app.go.diagrams", "app", ["g d"], { enabled: () => false });
    const p = page([go.c]);
    p.dispatcher.keydown(key("g"), null);
    p.dispatcher.keydown(key("d"), null);
    expect(p.announced).toEqual(["app.go.diagrams isn't available"]);
  });

  it("three strokes, with Shift pressed on the way, and a leader form", () => {
    const three = cmd("x.three", "app", ["mod+; g ?"]);
    const p = page([three.c]);
    p.dispatcher.keydown(key(";", { ctrl: true, code: "Semicolon" }), null);
    p.dispatcher.keydown(key("g"), null);
    expect(p.dispatcher.keydown(key("Shift", { shift: true, code: "ShiftLeft" }), null)).toBe(
      false,
    );
    p.dispatcher.keydown(key("?", { shift: true, code: "Slash" }), null);
    expect(three.run).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["single-key shortcuts off", { singleKeyShortcuts: false }, "button"],
    ["focus in a text field", {}, "field"],
    ["focus in the note editor", {}, "editorContent"],
  ] as const)("a plain-key sequence does not start with %s", (_, s, where) => {
    const go = cmd("app.go.diagrams", "app", ["g d"]);
    const p = page([go.c], s);
    expect(p.dispatcher.keydown(key("g"), p[where])).toBe(false);
    expect(p.dispatcher.pending()).toBeUndefined();
    p.dispatcher.keydown(key("d"), p[where]);
    expect(go.run).not.toHaveBeenCalled();
  });

  it("a modified leader starts even while typing or with single-key shortcuts off", () => {
    const help = cmd("app.help", "app", ["?", "mod+; /"]);
    const p = page([help.c], { singleKeyShortcuts: false });
    expect(p.dispatcher.keydown(key(";", { ctrl: true, code: "Semicolon" }), p.field)).toBe(true);
    p.dispatcher.keydown(key("/", { code: "Slash" }), p.field);
    expect(help.run).toHaveBeenCalledTimes(1);
  });

  it("blur cancels the pending sequence", () => {
    const go = cmd("app.go.diagrams", "app", ["g d"]);
    const p = page([go.c]);
    p.dispatcher.keydown(key("g"), null);
    p.dispatcher.cancelAll();
    expect(p.dispatcher.keydown(key("d"), null)).toBe(false);
    expect(go.run).not.toHaveBeenCalled();
  });

  it("composition cancels the sequence and lets the key through", () => {
    const go = cmd("app.go.diagrams", "app", ["g d"]);
    const p = page([go.c]);
    p.dispatcher.keydown(key("g"), null);
    expect(p.dispatcher.keydown(key("d", { composing: true }), null)).toBe(false);
    expect(p.dispatcher.pending()).toBeUndefined();
  });
});

describe("dispatcher: single strokes and focus", () => {
  it("? opens help outside text fields, never in a field or the note editor", () => {
    const help = cmd("app.help", "app", ["?"]);
    const p = page([help.c]);
    const shiftSlash = key("?", { shift: true, code: "Slash" });
    expect(p.dispatcher.keydown(shiftSlash, p.field)).toBe(false);
    expect(p.dispatcher.keydown(shiftSlash, p.editorContent)).toBe(false);
    expect(help.run).not.toHaveBeenCalled();
    expect(p.dispatcher.keydown(shiftSlash, p.button)).toBe(true);
    expect(help.run).toHaveBeenCalledTimes(1);
  });

  it("AltGr typing is let through", () => {
    const c = cmd("x.at", "app", ["mod+alt+q"]);
    const p = page([c.c]);
    expect(p.dispatcher.keydown(key("@", { ctrl: true, alt: true, code: "KeyQ" }), null)).toBe(
      false,
    );
    expect(p.dispatcher.keydown(key("ł", { ctrl: true, alt: true, code: "KeyL" }), null)).toBe(
      false,
    );
    expect(c.run).not.toHaveBeenCalled();
  });

  it("region commands, merged with the parent scope's, go by rank before modules and app", () => {
    const newline = cmd("editor.newline", "editor.text", [{ key: "enter", rank: "low" }]);
    const list = cmd("notes.list.continue", "notes.editor", ["enter"], { enabled: () => inList });
    const appEnter = cmd("x.app-enter", "app", ["enter"]);
    let inList = true;
    const p = page([newline.c, list.c, appEnter.c]);
    p.dispatcher.keydown(key("Enter"), p.editorContent);
    inList = false;
    p.dispatcher.keydown(key("Enter"), p.editorContent);
    expect(list.run).toHaveBeenCalledTimes(1);
    expect(newline.run).toHaveBeenCalledTimes(1);
    expect(appEnter.run).not.toHaveBeenCalled();
    p.dispatcher.keydown(key("Enter"), p.body);
    expect(appEnter.run).toHaveBeenCalledTimes(1);
  });

  it("a command that reports it did not run lets the key fall through", () => {
    const undo = cmd("editor.undo", "editor.text", ["mod+z"], { run: () => false });
    const p = page([undo.c]);
    expect(p.dispatcher.keydown(key("z", { ctrl: true }), p.editorContent)).toBe(false);
  });

  it("auto-repeat runs only bindings marked to repeat", () => {
    const left = cmd("editor.cursor.char-left", "editor.text", [
      { key: "arrowleft", repeat: true },
    ]);
    const fold = cmd("notes.fold.here", "notes.editor", ["mod+shift+["]);
    const p = page([left.c, fold.c]);
    p.dispatcher.keydown(key("ArrowLeft"), p.editorContent);
    p.dispatcher.keydown(key("ArrowLeft", { repeat: true }), p.editorContent);
    const bracket = { code: "BracketLeft", ctrl: true, shift: true };
    p.dispatcher.keydown(key("{", bracket), p.editorContent);
    expect(p.dispatcher.keydown(key("{", { ...bracket, repeat: true }), p.editorContent)).toBe(
      false,
    );
    expect(left.run).toHaveBeenCalledTimes(2);
    expect(fold.run).toHaveBeenCalledTimes(1);
  });

  it("a rebound Backspace does nothing at all in the editor", () => {
    const del = cmd("editor.delete.char-back", "editor.text", ["backspace"], {
      nativeFallback: true,
    });
    const p = page([del.c], { overrides: { "editor.delete.char-back": ["mod+shift+h"] } });
    expect(p.dispatcher.keydown(key("Backspace"), p.editorContent)).toBe(true);
    expect(del.run).not.toHaveBeenCalled();
    p.dispatcher.keydown(key("H", { ctrl: true, shift: true }), p.editorContent);
    expect(del.run).toHaveBeenCalledTimes(1);
  });

  it("mutating commands are refused in a read-only region", () => {
    const bold = cmd("notes.format.bold", "notes.editor", ["mod+b"], { mutates: true });
    const p = page([bold.c]);
    const ro = el("div", {}, p.body);
    p.scopes.enterRegion(ro, "notes.editor", undefined, { readOnly: true });
    expect(p.dispatcher.keydown(key("b", { ctrl: true }), ro)).toBe(false);
    expect(p.dispatcher.keydown(key("b", { ctrl: true }), p.editorContent)).toBe(true);
    expect(bold.run).toHaveBeenCalledTimes(1);
  });

  it("inside a layer only the layer's scopes answer", () => {
    const search = cmd("app.search.open", "app", ["mod+k"]);
    const p = page([search.c]);
    const dialog = el("dialog", {}, p.body);
    const input = el("input", {}, dialog);
    const pop = p.scopes.pushLayer(dialog, "graph.share");
    expect(p.dispatcher.keydown(key("k", { ctrl: true }), input)).toBe(false);
    pop();
    expect(p.dispatcher.keydown(key("k", { ctrl: true }), input)).toBe(true);
  });
});

describe("dispatcher: long presses and held keys", () => {
  it("a release before 400 ms runs the tap command, holding runs the long one", () => {
    const tap = cmd("x.tap", "app", ["mod+j"]);
    const long = cmd("x.long", "app", ["long:mod+j"]);
    const p = page([tap.c, long.c]);
    const j = key("j", { ctrl: true });
    p.dispatcher.keydown(j, null);
    vi.advanceTimersByTime(399);
    p.dispatcher.keyup(j);
    expect([tap.run.mock.calls.length, long.run.mock.calls.length]).toEqual([1, 0]);
    p.dispatcher.keydown(j, null);
    vi.advanceTimersByTime(200);
    expect(p.dispatcher.keydown({ ...j, repeat: true }, null)).toBe(true);
    vi.advanceTimersByTime(200);
    p.dispatcher.keyup(j);
    expect([tap.run.mock.calls.length, long.run.mock.calls.length]).toEqual([1, 1]);
  });

  it("a held command ends on release, swallows auto-repeat and is cancelled when Command is pressed", () => {
    const ends: boolean[] = [];
    const pan = cmd("diagrams.pan.hold", "app", ["space"], {
      whileHeld: () => (cancelled: boolean) => ends.push(cancelled),
      run: undefined,
    });
    const p = page([pan.c]);
    const space = key(" ", { code: "Space" });
    expect(p.dispatcher.keydown(space, null)).toBe(true);
    expect(p.dispatcher.isHeld("diagrams.pan.hold")).toBe(true);
    expect(p.dispatcher.keydown({ ...space, repeat: true }, null)).toBe(true);
    p.dispatcher.keyup(space);
    expect(ends).toEqual([false]);
    p.dispatcher.keydown(space, null);
    p.dispatcher.pointerdown({ ctrlKey: true, metaKey: false, altKey: false, shiftKey: false });
    expect(ends).toEqual([false, true]);
    expect(p.dispatcher.isHeld("diagrams.pan.hold")).toBe(false);
  });

  it("a modifier gesture is held while pressed, never run, and ends when its modifier goes", () => {
    const constrain = cmd("diagrams.gesture.constrain", "app", ["shift"], { gesture: true });
    const p = page([constrain.c]);
    const shift = key("Shift", { shift: true, code: "ShiftLeft" });
    expect(p.dispatcher.keydown(shift, null)).toBe(false);
    expect(p.dispatcher.isHeld("diagrams.gesture.constrain")).toBe(true);
    expect(p.dispatcher.keydown({ ...shift, repeat: true }, null)).toBe(false);
    p.dispatcher.pointerdown({ ctrlKey: false, metaKey: false, altKey: false, shiftKey: false });
    expect(p.dispatcher.isHeld("diagrams.gesture.constrain")).toBe(false);
    expect(constrain.run).not.toHaveBeenCalled();
  });

  it("window blur ends every hold as cancelled", () => {
    const ends: boolean[] = [];
    const hold = cmd("x.hold", "app", ["alt+h"], {
      whileHeld: () => (c: boolean) => ends.push(c),
    });
    const p = page([hold.c]);
    p.dispatcher.keydown(key("h", { alt: true }), null);
    p.dispatcher.cancelAll();
    expect(ends).toEqual([true]);
  });
});
