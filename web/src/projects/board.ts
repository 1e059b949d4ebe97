import { Temporal } from "temporal-polyfill";
import type { Card, Move } from "./types";

/** Card ids per column, in the project's column order. */
export type Layout = { status: string; ids: string[] }[];

/** One list per status; cards whose status is no column are left out; each sorted by position. */
export function columnsOf(statuses: readonly string[], cards: readonly Card[]): Layout {
  return statuses.map((status) => ({
    status,
    ids: cards
      .filter((c) => c.status === status)
      .sort((a, b) => a.position - b.position)
      .map((c) => c.id),
  }));
}

/**
 * The moves that turn `current` into `next`: on a copy of `current`, for each column and each
 * position of its new list, a different card there is taken from wherever it is and inserted
 * at this position, recording {itemId, status, index}.
 */
export function movesFrom(current: Layout, next: Layout): Move[] {
  const copy = current.map((c) => ({ status: c.status, ids: [...c.ids] }));
  const moves: Move[] = [];
  for (const column of next) {
    const target = copy.find((c) => c.status === column.status);
    if (!target) continue;
    column.ids.forEach((id, index) => {
      if (target.ids[index] === id) return;
      for (const c of copy) {
        const at = c.ids.indexOf(id);
        if (at >= 0) c.ids.splice(at, 1);
      }
      target.ids.splice(index, 0, id);
      moves.push({ itemId: id, status: column.status, index });
    });
  }
  return moves;
}

/** The layout with one card moved to `index` of column `status` (clamped). */
export function withCardAt(layout: Layout, id: string, status: string, index: number): Layout {
  const out = layout.map((c) => ({ status: c.status, ids: c.ids.filter((x) => x !== id) }));
  const target = out.find((c) => c.status === status);
  if (target) target.ids.splice(Math.max(0, Math.min(index, target.ids.length)), 0, id);
  return out;
}

/** Where a card is: column index and index within it, or undefined. */
export function placeOf(layout: Layout, id: string): { column: number; index: number } | undefined {
  for (let column = 0; column < layout.length; column++) {
    const index = layout[column]!.ids.indexOf(id);
    if (index >= 0) return { column, index };
  }
  return undefined;
}

/** The layout after a keyboard or menu move, or undefined when the move is not possible. */
export function stepped(
  layout: Layout,
  id: string,
  direction: "up" | "down" | "left" | "right",
): Layout | undefined {
  const at = placeOf(layout, id);
  if (!at) return undefined;
  const column = layout[at.column]!;
  if (direction === "up")
    return at.index > 0 ? withCardAt(layout, id, column.status, at.index - 1) : undefined;
  if (direction === "down")
    return at.index < column.ids.length - 1
      ? withCardAt(layout, id, column.status, at.index + 1)
      : undefined;
  const to = at.column + (direction === "left" ? -1 : 1);
  const target = layout[to];
  if (!target) return undefined;
  return withCardAt(layout, id, target.status, Math.min(at.index, target.ids.length));
}

/** The filled share of column i of n's marker: i / (n − 1), 1 for a single column. */
export function markerShare(i: number, n: number): number {
  return n <= 1 ? 1 : i / (n - 1);
}

export function markerColor(share: number): string {
  return `hsl(${Math.round(share * 120)} 70% 42%)`;
}

export type DueClass = "overdue" | "soon" | "later";

export function dueClass(dueAt: string, now: Temporal.Instant): DueClass {
  const due = Temporal.Instant.from(dueAt);
  if (Temporal.Instant.compare(due, now) <= 0) return "overdue";
  return due.since(now).total("hours") <= 24 ? "soon" : "later";
}

/** "Due Today, 3:00 PM", "Overdue, was due Yesterday, 9:00 AM", "Due Mar 4, 10:00 AM". */
export function dueText(dueAt: string, now: Temporal.Instant, timeZone: string): string {
  const due = Temporal.Instant.from(dueAt).toZonedDateTimeISO(timeZone);
  const today = now.toZonedDateTimeISO(timeZone).toPlainDate();
  const day = due.toPlainDate();
  const time = due.toLocaleString("en-US", { hour: "numeric", minute: "2-digit" });
  const diff = day.since(today).days;
  let when: string;
  if (diff === 0) when = `Today, ${time}`;
  else if (diff === 1) when = `Tomorrow, ${time}`;
  else if (diff === -1) when = `Yesterday, ${time}`;
  else
    when = `${due.toLocaleString("en-US", {
      month: "short",
      day: "numeric",
      ...(day.year !== today.year ? { year: "numeric" } : {}),
    })}, ${time}`;
  const overdue = Temporal.Instant.compare(Temporal.Instant.from(dueAt), now) <= 0;
  return `${overdue ? "Overdue, was due" : "Due"} ${when}`;
}

/** "1 h 20 min", "45 min", "30 s", "0 min". */
export function trackedText(seconds: number): string {
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  if (h > 0) return m > 0 ? `${h} h ${m} min` : `${h} h`;
  if (m > 0) return `${m} min`;
  return seconds > 0 ? `${seconds} s` : "0 min";
}

// --- collapsed columns (this device) -------------------------------------------------------

export const COLLAPSED_KEY = "projects:collapsed-columns";

export function readCollapsed(raw: string | null): Record<string, string[]> {
  if (!raw) return {};
  try {
    const v = JSON.parse(raw) as unknown;
    if (!v || typeof v !== "object" || Array.isArray(v)) return {};
    const out: Record<string, string[]> = {};
    for (const [k, list] of Object.entries(v as Record<string, unknown>)) {
      if (Array.isArray(list) && list.every((s) => typeof s === "string") && list.length)
        out[k] = list as string[];
    }
    return out;
  } catch {
    return {};
  }
}

/** The stored object with one project's collapsed list; an empty list removes the project. */
export function withCollapsed(
  all: Record<string, string[]>,
  projectId: string,
  list: readonly string[],
): Record<string, string[]> {
  const out = { ...all };
  if (list.length) out[projectId] = [...list];
  else delete out[projectId];
  return out;
}

/** Collapsed names after a column change: renamed names follow, removed ones go. */
export function collapsedAfter(
  list: readonly string[],
  statuses: readonly string[],
  renames: Record<string, string>,
): string[] {
  const out: string[] = [];
  for (const name of list) {
    const now = renames[name] ?? name;
    if (statuses.includes(now) && !out.includes(now)) out.push(now);
  }
  return out;
}

// --- the columns editor ------------------------------------------------------------------

export interface ColumnRow {
  /** The column's name when the editor opened; undefined for a new row. */
  former?: string;
  name: string;
}

export type ColumnsResult =
  | { ok: true; statuses: string[]; renames: Record<string, string>; changed: boolean }
  | { ok: false; message: string };

/**
 * The Set columns request from the editor's rows: names trimmed in row order, renames of
 * existing rows, and for each former column no row keeps that has cards, its chosen target
 * (default: the first new name).
 */
export function columnsPayload(
  former: readonly string[],
  rows: readonly ColumnRow[],
  counts: Record<string, number>,
  targets: Record<string, string>,
): ColumnsResult {
  const statuses = rows.map((r) => r.name.trim());
  const problem = columnsProblem(statuses);
  if (problem) return { ok: false, message: problem };
  const renames: Record<string, string> = {};
  for (const r of rows) {
    if (r.former !== undefined && r.name.trim() !== r.former) renames[r.former] = r.name.trim();
  }
  const kept = new Set(rows.filter((r) => r.former !== undefined).map((r) => r.former));
  for (const name of former) {
    if (kept.has(name) || !(counts[name] ?? 0)) continue;
    const t = targets[name];
    renames[name] = t && statuses.includes(t) ? t : statuses[0]!;
  }
  const changed =
    statuses.length !== former.length ||
    statuses.some((s, i) => s !== former[i]) ||
    Object.keys(renames).length > 0;
  return { ok: true, statuses, renames, changed };
}

/** The former columns no row keeps that hold cards: they need a target. */
export function removedWithCards(
  former: readonly string[],
  rows: readonly ColumnRow[],
  counts: Record<string, number>,
): string[] {
  const kept = new Set(rows.filter((r) => r.former !== undefined).map((r) => r.former));
  return former.filter((name) => !kept.has(name) && (counts[name] ?? 0) > 0);
}

export function columnsProblem(statuses: readonly string[]): string | undefined {
  if (statuses.length === 0) return "At least one status is required";
  const folded = statuses.map((s) => s.toLowerCase());
  if (statuses.some((s) => s.length < 1 || [...s].length > 50) || statuses.length > 20)
    return "Check the column names: each needs one, and no two can match.";
  if (new Set(folded).size !== folded.length) return "Statuses must be unique";
  return undefined;
}

export function itemsText(n: number): string {
  return `${n} item${n === 1 ? "" : "s"}`;
}

/** The message for the default-columns boxes, or nothing when they can be saved. */
export function defaultColumnsProblem(names: readonly string[]): string | undefined {
  if (names.length === 0) return "Enter at least one column";
  if (names.some((n) => !n.trim())) return "A column can't be empty. Fill it in or remove it.";
  return undefined;
}
