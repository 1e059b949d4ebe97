import { describe, expect, it, vi } from "vitest";
import { createScopeState } from "../../../src/lib/core/commands/activeScopes";
import { buildBindingIndex } from "../../../src/lib/core/commands/bindingIndex";
import { createDispatcher } from "../../../src/lib/core/commands/dispatcher";
import { focusKindOf } from "../../../src/lib/core/commands/focusRules";
import { createRegistry } from "../../../src/lib/core/commands/registry";
import type { AnyCommand } from "../../../src/lib/core/commands/types";
import { filesListCommands, type FilesListContext } from "../../../src/files/commands";
import type { FileEntry } from "../../../src/files/types";
import { el, key, type FakeElement } from "../../commands/fakeDom";

const entry: FileEntry = {
  kind: "file",
  id: "f1",
  name: "a.pdf",
  parentId: null,
  updatedAt: "2026-01-01T00:00:00.000Z",
  contentType: "application/pdf",
  size: 1,
  links: [],
};

/** The explorer grid as a region with one row, a checkbox in it and the rename field. */
function grid(selected: number) {
  const registry = createRegistry();
  registry.registerCommands(filesListCommands() as AnyCommand[]);
  const scopes = createScopeState(registry);
  const body = el("body");
  const region = el("div", { role: "grid" }, body);
  const row = el("div", { role: "row", tabindex: "0" }, region);
  const checkbox = el("input", { type: "checkbox" }, row);
  const rename = el("input", {}, row);
  let focused: FakeElement | null = row;
  const ctx = {
    focusedRow: () => (focused === row ? entry : undefined),
    selectedCount: () => selected,
    open: vi.fn(),
    rename: vi.fn(),
    trashSelection: vi.fn(),
    selectAll: vi.fn(),
    selectNone: vi.fn(),
    toggle: vi.fn(),
  } satisfies FilesListContext;
  scopes.enterRegion(region, "files.list", () => ctx);
  const dispatcher = createDispatcher<FakeElement | null>({
    platform: "other",
    index: () =>
      buildBindingIndex(
        registry.commands(),
        "other",
        { overrides: {}, custom: [], singleKeyShortcuts: true },
        registry.command,
      ),
    command: registry.command,
    chain: (t) => scopes.chain(t),
    focusKind: (t) => focusKindOf(t),
    announce: () => {},
    onPending: () => {},
  });
  const press = (k: ReturnType<typeof key>, target: FakeElement) => {
    focused = target;
    return dispatcher.keydown(k, target);
  };
  return { ctx, press, row, checkbox, rename, body };
}

describe("the files list keys on a focused row", () => {
  it.each([
    ["Enter opens it", key("Enter"), "open"],
    ["F2 renames it", key("F2"), "rename"],
    ["Delete moves the selection to the trash", key("Delete"), "trashSelection"],
    ["Ctrl+Backspace does too", key("Backspace", { ctrl: true }), "trashSelection"],
    ["Ctrl+A selects all", key("a", { ctrl: true }), "selectAll"],
    ["Escape clears the selection", key("Escape"), "selectNone"],
    ["Space toggles it", key(" ", { code: "Space" }), "toggle"],
  ] as const)("%s", (_n, k, action) => {
    const g = grid(1);
    expect(g.press(k, g.row)).toBe(true);
    expect(g.ctx[action]).toHaveBeenCalledTimes(1);
  });
});

describe("keys the files list leaves alone", () => {
  it("Delete without a selection", () => {
    const g = grid(0);
    expect(g.press(key("Delete"), g.row)).toBe(false);
    expect(g.ctx.trashSelection).not.toHaveBeenCalled();
  });

  it.each([
    ["Escape in the rename field (it cancels the rename)", key("Escape"), "rename"],
    ["Enter in the rename field (it saves)", key("Enter"), "rename"],
    ["F2 on the row's checkbox", key("F2"), "checkbox"],
    ["Escape on the row's checkbox (it backs out to the row)", key("Escape"), "checkbox"],
    ["Enter outside the grid", key("Enter"), "body"],
  ] as const)("%s", (_n, k, where) => {
    const g = grid(1);
    expect(g.press(k, g[where])).toBe(false);
    for (const f of [g.ctx.open, g.ctx.rename, g.ctx.selectNone]) expect(f).not.toHaveBeenCalled();
  });
});
