import { mentionDisplayText, mentions } from "../../markdown/mentions";
import type { TitleMap } from "../../markdown/titles";
import type { AutosaveSnapshot } from "../saving/autosave";
import type { StoreHealth } from "../saving/unsavedStore";

/** What the pane says about saving. */

export function statusText(s: Pick<AutosaveSnapshot, "status" | "error">): string {
  switch (s.status) {
    case "saved":
      return "Saved";
    case "error":
      // A message that ends its own sentence does not get a second full stop.
      return `Could not save: ${(s.error || "unknown error").replace(/\.$/, "")}. Retrying…`;
    case "conflict":
      return "Not saved: changed elsewhere";
    default:
      return "Saving…";
  }
}

/** Said beside the status while edits are not saved and this device could not keep them. */
export function storageText(health: StoreHealth, hasUnsaved: boolean): string | undefined {
  if (!hasUnsaved || health !== "failed") return undefined;
  return "Your edits are not stored on this device until they are saved.";
}

/** The body as the reader sees it for counting: each mention is its chip's text. */
export function shownText(body: string, titles: TitleMap): string {
  const found = mentions(body);
  if (found.length === 0) return body;
  let out = "";
  let at = 0;
  for (const m of found) {
    out += body.slice(at, m.from) + mentionDisplayText(m, titles);
    at = m.to;
  }
  return out + body.slice(at);
}

export function wordCount(body: string): number {
  const t = body.trim();
  return t === "" ? 0 : t.split(/\s+/u).length;
}

/** "12 words · 80 characters", with the locale's digit grouping. */
export function countsText(body: string, locale?: string, titles?: TitleMap): string {
  if (titles) body = shownText(body, titles);
  const fmt = new Intl.NumberFormat(locale);
  const words = wordCount(body);
  const chars = body.length;
  return `${fmt.format(words)} ${words === 1 ? "word" : "words"} · ${fmt.format(chars)} ${
    chars === 1 ? "character" : "characters"
  }`;
}

export const CONFLICT_TEXT =
  "This note was changed somewhere else (another tab or device) in the same place as your edits, so they could not be merged. Your edits are kept here but are not saved.";
export const RESTORED_TEXT = "Restored edits that had not been saved.";
