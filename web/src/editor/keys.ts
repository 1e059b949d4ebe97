import type { KeyBinding } from "@codemirror/view";
import type { EditorView } from "@codemirror/view";
import type { Platform } from "../lib/core/commands/platform";
import type { Command, DefaultKey } from "../lib/core/commands/types";

const NAMED: Record<string, string> = {
  arrowdown: "ArrowDown",
  arrowup: "ArrowUp",
  arrowleft: "ArrowLeft",
  arrowright: "ArrowRight",
  pagedown: "PageDown",
  pageup: "PageUp",
  enter: "Enter",
  escape: "Escape",
  backspace: "Backspace",
  delete: "Delete",
  space: "Space",
  tab: "Tab",
  home: "Home",
  end: "End",
};

const MODIFIERS: Record<string, string> = {
  mod: "Mod",
  ctrl: "Ctrl",
  meta: "Meta",
  alt: "Alt",
  shift: "Shift",
};

/** A registry key string ("mod+shift+[") as a CodeMirror key name ("Mod-Shift-["). */
export function codemirrorKey(key: string): string | undefined {
  if (key.includes(" ") || key.startsWith("long:")) return undefined;
  const parts = key.split("+");
  const last = parts.pop()!;
  const name =
    NAMED[last] ?? (/^f\d{1,2}$/.test(last) ? last.toUpperCase() : last === "" ? "+" : last);
  const mods = parts.filter((p) => p !== "").map((p) => MODIFIERS[p]);
  if (mods.some((m) => m === undefined)) return undefined;
  return [...mods, name].join("-");
}

/**
 * The commands bound in the editor's own keymap, for editors outside the keyboard registry's
 * reach (and as its fall-through): the same keys, for this platform only.
 */
export function commandKeymap<C>(
  commands: readonly Command<C>[],
  context: (view: EditorView) => C,
  platform: Platform,
): KeyBinding[] {
  const out: KeyBinding[] = [];
  for (const c of commands) {
    for (const k of c.keys ?? []) {
      const d: DefaultKey = typeof k === "string" ? { key: k } : k;
      if (d.platform && d.platform !== platform) continue;
      const key = codemirrorKey(d.key);
      if (!key || !c.run) continue;
      const run = c.run;
      out.push({
        key,
        run: (view) => run(context(view), undefined, "key") !== false,
        preventDefault: false,
      });
    }
  }
  return out;
}
