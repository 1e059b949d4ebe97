import type { Platform } from "./platform";
import { isArrowKey, isCharacterKey, isFunctionKey, parseStroke, splitStroke } from "./strokes";

/**
 * What kind of control has focus, as far as keys are concerned:
 * - "text-region": inside a text-editing command region (the note editor, the message box);
 * - "text-field": an input, text area, select, content-editable element or textbox;
 * - "region-field": a text field that is itself a command region (it lets Escape through);
 * - "button": a button, link, summary, or a button-like role;
 * - "none": anything else.
 */
export type FocusKind = "text-region" | "text-field" | "region-field" | "button" | "none";

const editingStrokes = new Set([
  "mod+a",
  "mod+c",
  "mod+v",
  "mod+x",
  "mod+z",
  "mod+shift+z",
  "mod+y",
  "home",
  "end",
]);

/** Alt or Alt+Shift with one character: Apple systems type characters with these. */
function isMacAltTyping(mods: string[], key: string, platform: Platform): boolean {
  return (
    platform === "mac" &&
    mods.includes("alt") &&
    mods.every((m) => m === "alt" || m === "shift") &&
    isCharacterKey(key)
  );
}

/** Whether the focused control keeps a stroke for itself, so the dispatcher never sees it. */
export function controlKeeps(kind: FocusKind, stroke: string, platform: Platform): boolean {
  const s = parseStroke(stroke) ?? splitStroke(stroke);
  if (!s) return false;
  const mods: string[] = s.modifiers;
  const plain = mods.every((m) => m === "shift");
  switch (kind) {
    case "text-region":
      // A printable key types in the editor, whatever is bound to it: "?" types "?".
      if (plain && (isCharacterKey(s.key) || s.key === "space")) return true;
      return isMacAltTyping(mods, s.key, platform);
    case "text-field":
    case "region-field": {
      if (plain && !isFunctionKey(s.key)) return !(kind === "region-field" && s.key === "escape");
      if (editingStrokes.has(stroke)) return true;
      if (isArrowKey(s.key) || s.key === "backspace" || s.key === "delete") {
        const others = mods.filter((m) => m !== "shift");
        if (others.length === 1 && (others[0] === "mod" || others[0] === "alt")) return true;
      }
      return isMacAltTyping(mods, s.key, platform);
    }
    case "button":
      return stroke === "space" || stroke === "enter";
    case "none":
      return false;
  }
}

/** Whether the user is typing: focus in a text region or a text field. */
export function isTyping(kind: FocusKind): boolean {
  return kind === "text-region" || kind === "text-field" || kind === "region-field";
}

/** The smallest view of a DOM element that classifying focus needs. */
export interface FocusElement {
  tagName: string;
  parentElement: FocusElement | null;
  getAttribute(name: string): string | null;
  hasAttribute(name: string): boolean;
  isContentEditable?: boolean;
}

const nonTextInputs = new Set([
  "button",
  "submit",
  "reset",
  "checkbox",
  "radio",
  "range",
  "color",
  "file",
  "image",
]);
const buttonRoles = new Set([
  "button",
  "checkbox",
  "menuitem",
  "menuitemcheckbox",
  "menuitemradio",
  "tab",
  "switch",
]);

function insideTextRegion(el: FocusElement | null): boolean {
  for (let n = el; n; n = n.parentElement) if (n.hasAttribute("data-command-text")) return true;
  return false;
}

/** Classifies the focused element. */
export function focusKindOf(el: FocusElement | null | undefined): FocusKind {
  if (!el) return "none";
  // A plain text box standing in for a text editor (the chat composer): keys that do not
  // type text reach its region's commands first, as in the editor.
  if (el.hasAttribute("data-command-editor") && insideTextRegion(el)) return "text-region";
  const tag = el.tagName.toLowerCase();
  const field = (): FocusKind =>
    el.hasAttribute("data-command-region") ? "region-field" : "text-field";
  if (tag === "input") {
    const type = (el.getAttribute("type") ?? "text").toLowerCase();
    if (nonTextInputs.has(type)) return "button";
    return field();
  }
  if (tag === "textarea" || tag === "select") return field();
  if (insideTextRegion(el)) return "text-region";
  const editable = el.getAttribute("contenteditable");
  if (el.isContentEditable || (editable !== null && editable !== "false")) return field();
  const role = el.getAttribute("role");
  if (role === "textbox" || role === "searchbox" || role === "combobox") return field();
  if (tag === "button" || tag === "summary" || (tag === "a" && el.hasAttribute("href")))
    return "button";
  if (role && buttonRoles.has(role)) return "button";
  return "none";
}
