import { describe, expect, it } from "vitest";
import {
  addKey,
  conflictOf,
  removeKey,
  resetCommand,
  type EditContext,
} from "../../src/lib/core/commands/editing";
import { createRegistry } from "../../src/lib/core/commands/registry";
import type { AnyCommand } from "../../src/lib/core/commands/types";
import { singleKeyDescription } from "../../src/account/shortcuts/singleKeyDescription";
import { keysOf } from "../../src/lib/core/commands/editing";

const run = () => {};
const commands: AnyCommand[] = [
  { id: "app.search.open", title: "Search", category: "App", scope: "app", keys: ["mod+k"], run },
  {
    id: "app.help",
    title: "Keyboard shortcuts",
    category: "App",
    scope: "app",
    keys: ["?", "mod+; /"],
    run,
  },
  {
    id: "app.go.diagrams",
    title: "Go to Diagrams",
    category: "App",
    scope: "app",
    keys: ["g d"],
    run,
  },
  {
    id: "app.go.dashboard",
    title: "Go to Dashboard",
    category: "App",
    scope: "app",
    keys: ["g h"],
    run,
  },
  { id: "notes.new", title: "New note", category: "Notes", scope: "notes", keys: ["alt+n"], run },
];

function context(overrides: Record<string, string[]> = {}): EditContext {
  const registry = createRegistry();
  registry.registerCommands(commands);
  return { registry, platform: "other", overrides };
}
const byId = (id: string) => commands.find((c) => c.id === id)!;

describe("changing keys", () => {
  it("adding a key that another command has takes it from that command", () => {
    const ctx = context();
    expect(conflictOf(ctx, byId("app.help"), "mod+k")?.command.title).toBe("Search");
    expect(addKey(ctx, byId("app.help"), "mod+k")).toEqual({
      "app.search.open": [],
      "app.help": ["?", "mod+; /", "mod+k"],
    });
  });

  it("a prefix conflicts with every sequence it would cut off", () => {
    const ctx = context();
    expect(addKey(ctx, byId("app.search.open"), "g")).toEqual({
      "app.go.diagrams": [],
      "app.go.dashboard": [],
      "app.search.open": ["mod+k", "g"],
    });
  });

  it("keys in another scope do not conflict", () => {
    expect(conflictOf(context(), byId("app.help"), "alt+n")).toBeUndefined();
  });

  it("an override equal to the defaults again is removed", () => {
    const ctx = context({ "app.help": ["?"] });
    expect(addKey(ctx, byId("app.help"), "mod+; /")).toEqual({});
    const back = addKey(context({ "app.help": ["mod+; /"] }), byId("app.help"), "?");
    expect(back).toEqual({ "app.help": ["mod+; /", "?"] });
    expect(
      removeKey(context({ "app.help": ["?", "mod+; /", "x"] }), byId("app.help"), "x"),
    ).toEqual({});
    expect(resetCommand(context({ "app.help": [], "notes.new": [] }), byId("app.help"))).toEqual({
      "notes.new": [],
    });
  });

  it("removing every key keeps an empty override: no keys at all", () => {
    let ctx = context();
    ctx = { ...ctx, overrides: removeKey(ctx, byId("notes.new"), "alt+n") };
    expect(ctx.overrides).toEqual({ "notes.new": [] });
    expect(keysOf(ctx, byId("notes.new"))).toEqual([]);
  });
});

describe("the single-key switch's description", () => {
  it("is written from the real bindings: G then H is the dashboard", () => {
    const ctx = context();
    expect(singleKeyDescription(commands, (c) => keysOf(ctx, c), "other")).toBe(
      "Sequences that start with a plain letter, such as G then H to open the dashboard.",
    );
  });

  it("follows a rebinding, and falls back to another sequence or none", () => {
    const moved = context({ "app.go.dashboard": ["g b"] });
    expect(singleKeyDescription(commands, (c) => keysOf(moved, c), "other")).toBe(
      "Sequences that start with a plain letter, such as G then B to open the dashboard.",
    );
    const noDashboard = context({ "app.go.dashboard": ["mod+alt+h"] });
    expect(singleKeyDescription(commands, (c) => keysOf(noDashboard, c), "other")).toBe(
      "Sequences that start with a plain letter, such as G then D to open the diagrams.",
    );
    const none = context({ "app.go.dashboard": [], "app.go.diagrams": [] });
    expect(singleKeyDescription(commands, (c) => keysOf(none, c), "other")).toBe(
      "Sequences that start with a plain letter.",
    );
  });
});
