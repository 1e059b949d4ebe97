import { aliasProblem, cleanAlias, normaliseTag, tagProblem } from "../rules";

/**
 * What a key or leaving the field does in a tag or alias field. Enter (and a comma, for
 * aliases) adds the typed value or says why it cannot be added; Escape clears typed text, or
 * returns to the editor when there is none; Backspace in an empty field removes the last chip;
 * leaving adds a valid value and silently drops an invalid one.
 */

export type ChipKind = "tag" | "alias";

export interface ChipField {
  kind: ChipKind;
  typed: string;
  chips: readonly string[];
  /** The note's title, which an alias may not repeat. */
  title: string;
}

export type ChipAction =
  | { kind: "add"; value: string }
  | { kind: "refuse"; message: string }
  | { kind: "clear" }
  | { kind: "remove-last" }
  | { kind: "leave" }
  /** Not this field's key: let it through. */
  | { kind: "none" };

/** The typed text as it would be stored. */
export function chipValue(kind: ChipKind, typed: string): string {
  return kind === "tag" ? normaliseTag(typed) : cleanAlias(typed);
}

/** Why the value cannot be added, or undefined. */
export function chipProblem(f: ChipField, value: string): string | undefined {
  return f.kind === "tag" ? tagProblem(value, f.chips) : aliasProblem(value, f.title, f.chips);
}

function commit(f: ChipField): ChipAction {
  const value = chipValue(f.kind, f.typed);
  const problem = chipProblem(f, value);
  return problem ? { kind: "refuse", message: problem } : { kind: "add", value };
}

export function chipKeyAction(f: ChipField, key: string): ChipAction {
  switch (key) {
    case "Enter":
      return commit(f);
    case ",":
      return f.kind === "alias" ? commit(f) : { kind: "none" };
    case "Escape":
      return f.typed !== "" ? { kind: "clear" } : { kind: "leave" };
    case "Backspace":
      return f.typed === "" && f.chips.length > 0 ? { kind: "remove-last" } : { kind: "none" };
    default:
      return { kind: "none" };
  }
}

export function chipBlurAction(f: ChipField): ChipAction {
  if (f.typed.trim() === "") return f.typed === "" ? { kind: "none" } : { kind: "clear" };
  const a = commit(f);
  return a.kind === "add" ? a : { kind: "clear" };
}

/** The chips with one more value at the end. */
export function withChip(chips: readonly string[], value: string): string[] {
  return [...chips, value];
}

/** The chips without the one at the index. */
export function withoutChip(chips: readonly string[], index: number): string[] {
  return chips.filter((_, i) => i !== index);
}
