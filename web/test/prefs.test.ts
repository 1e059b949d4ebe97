import { describe, expect, it } from "vitest";
import {
  createSettingsStore,
  sameSettings,
  type Settings,
} from "../src/lib/core/prefs/settingsOverlay";
import { nextTheme, parseThemeChoice, resolveTheme } from "../src/lib/core/prefs/themeChoice";
import { displayedOrder, sectionTitle, visibleEntries } from "../src/lib/core/nav";
import { canonicalise } from "../src/routes/canonical";
import { documentTitle } from "../src/lib/core/shell/pageTitle";

describe("theme", () => {
  it.each([
    ['"dark"', "dark"],
    ["dark", "dark"],
    ["light", "light"],
    ['"system"', "system"],
    ["blue", "system"],
    [null, "system"],
  ])("stored %j reads as %j", (raw, choice) => {
    expect(parseThemeChoice(raw)).toBe(choice);
  });

  it("cycles light, dark, system and resolves system from the device", () => {
    expect([nextTheme("light"), nextTheme("dark"), nextTheme("system")]).toEqual([
      "dark",
      "system",
      "light",
    ]);
    expect([
      resolveTheme("system", true),
      resolveTheme("system", false),
      resolveTheme("light", true),
    ]).toEqual(["dark", "light", "light"]);
  });
});

/** A settings store over a fake account whose saves the test resolves by hand. */
function harness() {
  let overlay: Parameters<Parameters<typeof createSettingsStore>[1]>[0];
  let stored: Settings = { a: false };
  const saves: { settings: Settings; resolve: () => void; reject: (e: Error) => void }[] = [];
  const store = createSettingsStore(
    () => overlay,
    (o) => (overlay = o),
    (settings) => new Promise<void>((resolve, reject) => saves.push({ settings, resolve, reject })),
  );
  return {
    store,
    saves,
    effective: () => store.effective("acc", stored),
    setStored: (s: Settings) => (stored = s),
    update: (change: (s: Settings) => void) => store.update("acc", () => stored, change),
  };
}

const tick = () => new Promise((r) => setTimeout(r, 0));

describe("settings saves", () => {
  it("two quick toggles save in order; the first failing keeps showing the second", async () => {
    const h = harness();
    const first = h.update((s) => (s.a = true));
    const second = h.update((s) => (s.a = false));
    await tick();
    expect(h.saves).toHaveLength(1);
    expect(h.effective()).toEqual({ a: false });
    h.saves[0].reject(new Error("refused"));
    await expect(first).rejects.toThrow("refused");
    await tick();
    expect(h.saves).toHaveLength(2);
    expect(h.saves[1].settings).toEqual({ a: false });
    h.saves[1].resolve();
    await second;
  });

  it("a newer pending update is never touched by an older one's failure", async () => {
    const h = harness();
    const first = h.update((s) => (s.b = 1));
    h.update((s) => (s.c = 2));
    expect(h.effective()).toEqual({ a: false, b: 1, c: 2 });
    await tick();
    h.saves[0].reject(new Error("x"));
    await first.catch(() => {});
    expect(h.effective()).toEqual({ a: false, b: 1, c: 2 });
  });

  it("does not flicker back while the account reloads after a save", async () => {
    const h = harness();
    const p = h.update((s) => (s.a = true));
    await tick();
    h.saves[0].resolve();
    await p;
    // The stored account is still the old one: the overlay stands.
    expect(h.effective()).toEqual({ a: true });
    h.setStored({ a: true });
    expect(h.effective()).toEqual({ a: true });
  });

  it("a failed save shows the stored settings again", async () => {
    const h = harness();
    const p = h.update((s) => (s.a = true));
    expect(h.effective()).toEqual({ a: true });
    await tick();
    h.saves[0].reject(new Error("x"));
    await p.catch(() => {});
    expect(h.effective()).toEqual({ a: false });
  });

  it("compares settings deeply, ignoring undefined members", () => {
    expect(sameSettings({ a: 1, b: undefined, c: [1, { d: 2 }] }, { c: [1, { d: 2 }], a: 1 })).toBe(
      true,
    );
    expect(sameSettings({ a: [1] }, { a: [1, 2] })).toBe(false);
  });
});

describe("navigation", () => {
  it("puts the Dashboard first, then the stored order, then the rest", () => {
    const order = displayedOrder(["/timers", "/", "/nope", "/notes", "/timers"]).map((e) => e.link);
    expect(order.slice(0, 4)).toEqual(["/", "/timers", "/notes", "/chats"]);
    expect(order).toHaveLength(13);
  });

  it("never hides the Dashboard", () => {
    const links = visibleEntries(undefined, ["/", "/chats", "/files"]).map((e) => e.link);
    expect(links[0]).toBe("/");
    expect(links).not.toContain("/chats");
    expect(links).toHaveLength(11);
  });

  it.each([
    ["/", "Dashboard"],
    ["/notes/123", "Notes"],
    ["/notesx", undefined],
    ["/account/settings", "Account"],
    ["/docs/notes/intro", "Documentation"],
  ])("section title of %j is %j", (path, title) => {
    expect(sectionTitle(path)).toBe(title);
  });

  it.each([
    ["Notes", "Notes · Quorvantis"],
    ["  Two   words ", "Two words · Quorvantis"],
    ["Quorvantis", "Quorvantis"],
    [undefined, "Quorvantis"],
  ])("document title for %j", (t, expected) => {
    expect(documentTitle(t)).toBe(expected);
  });
});

describe("case-insensitive paths", () => {
  const patterns = ["/", "/notes", "/notes/:noteId", "/account/settings", "/docs/*path"];
  it.each([
    ["/NOTES", "/notes"],
    ["/Notes/AbC", "/notes/AbC"],
    ["/Account/Settings/", "/account/settings/"],
    ["/DOCS/Getting/Started", "/docs/Getting/Started"],
    ["/", "/"],
    ["/unknown", "/unknown"],
    ["/notes/a/b", "/notes/a/b"],
  ])("%j matches as %j", (path, expected) => {
    expect(canonicalise(patterns, path)).toBe(expected);
  });
});
