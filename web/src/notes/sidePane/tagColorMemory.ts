import { createSignal } from "solid-js";

/**
 * Colours of tags seen lately (in suggestions, or just created), so a chip added before the
 * note is saved already shows its tag's colour. Emptied with the other note caches.
 */
const [colors, setColors] = createSignal<ReadonlyMap<string, string | null>>(new Map());

export function rememberTagColors(tags: readonly { name: string; color: string | null }[]): void {
  if (tags.every((t) => colors().get(t.name) === t.color)) return;
  setColors((m) => {
    const next = new Map(m);
    for (const t of tags) next.set(t.name, t.color);
    return next;
  });
}

export function seenTagColor(name: string): string | null | undefined {
  return colors().get(name);
}
