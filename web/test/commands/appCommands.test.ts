import { beforeAll, describe, expect, it, vi } from "vitest";
import { navEntries } from "../../src/lib/core/nav";
import { key } from "./fakeDom";

// The page's keyboard lives in module state; it only needs a window to send events on.
const events: string[] = [];
beforeAll(() => {
  const win = new EventTarget();
  win.addEventListener("quorvantis:open-search", (e) =>
    events.push(`search:${(e as CustomEvent).detail?.text ?? ""}`),
  );
  vi.stubGlobal("window", win);
});

const keyboard = () => import("../../src/lib/core/commands/keyboard");
const app = () => import("../../src/lib/core/commands/appCommands");
const bridge = () => import("../../src/lib/core/commands/codemirror");

async function setUp() {
  const k = await keyboard();
  const a = await app();
  a.registerAppCommands();
  const visited: string[] = [];
  a.setCommandNavigator((path) => visited.push(path));
  k.applyKeyboardSettings({}, [], true);
  return { k, visited };
}

describe("app commands", () => {
  it("every go-to command runs from its keys", async () => {
    const { k, visited } = await setUp();
    for (const e of navEntries) {
      expect(k.dispatcher.keydown(key("g"), null)).toBe(true);
      expect(k.dispatcher.keydown(key(e.goKey), null)).toBe(true);
    }
    expect(visited).toEqual(navEntries.map((e) => e.link));
  });

  it("search, commands and help run from their keys", async () => {
    const { k } = await setUp();
    events.length = 0;
    k.dispatcher.keydown(key("k", { ctrl: true }), null);
    k.dispatcher.keydown(key("P", { ctrl: true, shift: true }), null);
    expect(events).toEqual(["search:", "search:>"]);
    k.closeShortcutsHelp();
    k.dispatcher.keydown(key("?", { shift: true, code: "Slash" }), null);
    expect(k.helpOpen()).toBe(true);
    k.closeShortcutsHelp();
    k.dispatcher.keydown(key(";", { ctrl: true, code: "Semicolon" }), null);
    k.dispatcher.keydown(key("/", { code: "Slash" }), null);
    expect(k.helpOpen()).toBe(true);
  });

  it("the palette lists every app command but the palette's own, and runs them", async () => {
    const { k, visited } = await setUp();
    const list = k.paletteCommands(null);
    const ids = list.map((c) => c.id);
    expect(ids).not.toContain("app.palette.open");
    expect(ids).toEqual(
      expect.arrayContaining([
        "app.search.open",
        "app.help",
        "app.go.dashboard",
        ...navEntries.slice(1).map((e) => `app.go.${e.link.slice(1)}`),
      ]),
    );
    expect(list.find((c) => c.id === "app.go.notes")).toMatchObject({
      title: "Go to Notes",
      category: "App",
      keys: ["g n"],
    });
    visited.length = 0;
    expect(list.find((c) => c.id === "app.go.goals")!.run()).toBe(true);
    expect(visited).toEqual(["/goals"]);
  });

  it("rebinding through the settings moves the key", async () => {
    const { k, visited } = await setUp();
    k.applyKeyboardSettings({ "app.go.goals": ["mod+alt+g"] }, [], true);
    visited.length = 0;
    k.dispatcher.keydown(key("g"), null);
    k.dispatcher.keydown(key("g"), null);
    k.dispatcher.keydown(key("g", { ctrl: true, alt: true }), null);
    expect(visited).toEqual(["/goals"]);
    expect(k.paletteCommands(null).find((c) => c.id === "app.go.goals")!.keys).toEqual([
      "mod+alt+g",
    ]);
  });

  it("runCommand and runFromMenu report whether something ran", async () => {
    const { k, visited } = await setUp();
    visited.length = 0;
    expect(k.runCommand("app.go.files")).toBe(true);
    expect(k.runCommand("no.such.command")).toBe(false);
    expect(k.runFromMenu(["no.such.command", "app.go.timers"], "mod+t")).toBe(true);
    expect(visited).toEqual(["/files", "/timers"]);
  });

  it("the editor bridge takes the keys the dispatcher takes and leaves the rest", async () => {
    const { k } = await setUp();
    const { commandKeyHandler } = await bridge();
    const handler = commandKeyHandler<{ dom: Element }>((e, t) => k.dispatcher.keydown(e, t));
    const view = { dom: null as unknown as Element };
    const stop = vi.fn();
    const ev = (e: ReturnType<typeof key>) =>
      ({ ...e, target: null, stopPropagation: stop }) as unknown as KeyboardEvent;
    k.closeShortcutsHelp();
    expect(handler.any(view, ev(key("k", { ctrl: true })))).toBe(true);
    expect(stop).toHaveBeenCalledTimes(1);
    expect(handler.any(view, ev(key("x")))).toBe(false);
    expect(stop).toHaveBeenCalledTimes(1);
  });
});

describe("shortcut texts for buttons and menus", () => {
  it("reads the current first key of a command", async () => {
    const { k } = await setUp();
    expect(k.commandShortcutText("app.search.open")).toBe("Ctrl+K");
    expect(k.commandAriaKeys("app.help")).toBe("?");
    k.applyKeyboardSettings({ "app.search.open": ["mod+alt+s"] }, [], true);
    expect(k.commandShortcutText("app.search.open")).toBe("Ctrl+Alt+S");
    expect(k.commandAriaKeys("app.search.open")).toBe("Control+Alt+S");
    expect(k.commandShortcutText("no.such.command")).toBeUndefined();
  });
});
