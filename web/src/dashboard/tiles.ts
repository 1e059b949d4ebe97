import { moved } from "../ui/moved";
import { navEntries } from "../lib/core/nav";

/** A module tile of the dashboard. */
export interface Tile {
  link: string;
  label: string;
  icon: string;
  description: string;
}

/** The three tiles that are no area of the main navigation, in their order. */
export const extraTiles: readonly Tile[] = [
  {
    link: "/docs",
    label: "Docs",
    icon: "docs",
    description: "Learn how each part of Quorvantis works.",
  },
  {
    link: "/vote",
    label: "Vote",
    icon: "vote",
    description: "Help decide what Quorvantis builds next.",
  },
  {
    link: "/feedback",
    label: "Feedback",
    icon: "feedback",
    description: "Report a bug, suggest an idea or ask a question.",
  },
];

/**
 * The candidates among the given available links: the areas of the main navigation (the
 * Dashboard excepted) in its order, then Docs, Vote and Feedback.
 */
export function tileCandidates(available: ReadonlySet<string>): Tile[] {
  const areas = navEntries
    .filter((e) => e.link !== "/" && available.has(e.link))
    .map(({ link, label, icon, description }) => ({ link, label, icon, description }));
  return [...areas, ...extraTiles.filter((t) => available.has(t.link))];
}

/**
 * The tiles shown for the setting `dashboard.tiles`: every candidate when it is absent (or not
 * a list); otherwise its links in order, leaving out links that are no candidate and repeats.
 */
export function dashboardTiles(setting: unknown, candidates: readonly Tile[]): Tile[] {
  if (!Array.isArray(setting)) return candidates.slice();
  const byLink = new Map(candidates.map((c) => [c.link, c]));
  const seen = new Set<string>();
  const out: Tile[] = [];
  for (const link of setting) {
    if (typeof link !== "string" || seen.has(link)) continue;
    const tile = byLink.get(link);
    if (!tile) continue;
    seen.add(link);
    out.push(tile);
  }
  return out;
}

/** The candidates not on the dashboard, in candidate order. */
export function addableTiles(shown: readonly Tile[], candidates: readonly Tile[]): Tile[] {
  const on = new Set(shown.map((t) => t.link));
  return candidates.filter((c) => !on.has(c.link));
}

/** The links after moving the tile at `from` to `to`. */
export function movedLinks(links: readonly string[], from: number, to: number): string[] {
  return moved(links, from, to);
}
