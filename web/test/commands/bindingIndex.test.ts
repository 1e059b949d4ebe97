import { describe, expect, it } from "vitest";
import { buildBindingIndex } from "../../src/lib/core/commands/bindingIndex";
import type { AnyCommand, KeyboardSettings } from "../../src/lib/core/commands/types";

const when = () => true;
const commands: AnyCommand[] = [
  {
    id: "editor.delete.char-back",
    title: "Delete character before",
    category: "Text editing",
    scope: "editor.text",
    nativeFallback: true,
    keys: [
      { key: "backspace", repeat: true },
      { key: "shift+backspace", repeat: true },
      { key: "ctrl+h", platform: "mac", repeat: true },
    ],
    run: () => {},
  },
  {
    id: "notes.find.next",
    title: "Find next",
    category: "Notes",
    scope: "notes.editor",
    keys: [{ key: "f3", rank: "high", when }, "mod+g"],
    run: () => {},
  },
  {
    id: "notes.new",
    title: "New note",
    category: "Notes",
    scope: "notes",
    keys: ["alt+n", "mod+; n"],
    run: () => {},
  },
  {
    id: "app.copy",
    title: "Copy",
    category: "App",
    scope: "app",
    keys: [{ key: "mod+c", native: true }, "mod+shift+c"],
    run: () => {},
  },
  {
    id: "notes.open",
    title: "Open note",
    category: "Notes",
    scope: "notes",
    run: () => {},
  },
];

const settings = (s: Partial<KeyboardSettings> = {}): KeyboardSettings => ({
  overrides: {},
  custom: [],
  singleKeyShortcuts: true,
  ...s,
});

const summary = (index: ReturnType<typeof buildBindingIndex>, stroke: string) =>
  (index.byFirstStroke.get(stroke) ?? []).map((b) => ({
    command: b.command,
    key: b.key,
    ...(b.swallow ? { swallow: true } : {}),
    rank: b.rank,
  }));

describe("binding index", () => {
  it("takes the platform's defaults", () => {
    const other = buildBindingIndex(commands, "other", settings());
    const mac = buildBindingIndex(commands, "mac", settings());
    expect(other.byFirstStroke.has("ctrl+h")).toBe(false);
    expect(summary(mac, "ctrl+h")).toEqual([
      { command: "editor.delete.char-back", key: "ctrl+h", rank: "default" },
    ]);
    expect(summary(other, "mod+;")).toEqual([
      { command: "notes.new", key: "mod+; n", rank: "default" },
    ]);
  });

  it("an overridden key that was a default keeps that default's options", () => {
    const index = buildBindingIndex(
      commands,
      "other",
      settings({ overrides: { "notes.find.next": ["f4", "f3"] } }),
    );
    const [f3] = index.byFirstStroke.get("f3")!;
    expect(f3.rank).toBe("high");
    expect(f3.when).toBe(when);
    const [f4] = index.byFirstStroke.get("f4")!;
    expect(f4.rank).toBe("default");
    expect(f4.when).toBeUndefined();
    expect(index.byFirstStroke.has("mod+g")).toBe(false);
  });

  it("a rebound native-fallback command swallows its old defaults", () => {
    const index = buildBindingIndex(
      commands,
      "other",
      settings({ overrides: { "editor.delete.char-back": ["mod+shift+h"] } }),
    );
    expect(summary(index, "backspace")).toEqual([
      { command: "editor.delete.char-back", key: "backspace", swallow: true, rank: "default" },
    ]);
    expect(summary(index, "mod+shift+h")).toEqual([
      { command: "editor.delete.char-back", key: "mod+shift+h", rank: "default" },
    ]);
  });

  it("an empty override means no keys, and swallows for native-fallback commands", () => {
    const index = buildBindingIndex(
      commands,
      "other",
      settings({ overrides: { "notes.new": [], "editor.delete.char-back": [] } }),
    );
    expect(index.byFirstStroke.has("alt+n")).toBe(false);
    expect(index.byFirstStroke.get("backspace")![0].swallow).toBe(true);
  });

  it("drops native keys, invalid override strings and custom bindings of missing commands", () => {
    const index = buildBindingIndex(
      commands,
      "other",
      settings({
        overrides: { "app.copy": ["mod+c", "Mod+X", "mod+shift+c"] },
        custom: [
          { key: "mod+alt+1", command: "notes.open", args: { id: "n1", title: "Inbox" } },
          { key: "mod+alt+2", command: "notes.gone" },
        ],
      }),
    );
    expect(index.byFirstStroke.has("mod+c")).toBe(false);
    expect([...index.byFirstStroke.keys()]).not.toContain("Mod+X");
    expect(index.byFirstStroke.get("mod+alt+1")![0]).toMatchObject({
      command: "notes.open",
      custom: true,
      args: { id: "n1", title: "Inbox" },
    });
    expect(index.byFirstStroke.has("mod+alt+2")).toBe(false);
  });

  it("sorts each stroke's bindings by rank", () => {
    const ranked: AnyCommand[] = ["low", "default", "highest", "high"].map((rank, i) => ({
      id: `c${i}`,
      title: `C${i}`,
      category: "X",
      scope: "editor.text",
      keys: [{ key: "enter", rank: rank as "low" }],
      run: () => {},
    }));
    const index = buildBindingIndex(ranked, "other", settings());
    expect(index.byFirstStroke.get("enter")!.map((b) => b.rank)).toEqual([
      "highest",
      "high",
      "default",
      "low",
    ]);
  });
});
