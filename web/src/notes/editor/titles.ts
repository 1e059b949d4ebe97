import { createMemo, createSignal, onCleanup } from "solid-js";
import { mentions } from "../../markdown/mentions";
import type { TitleEntry, TitleMap } from "../../markdown/titles";
import type { LinkedNoteResolver } from "../resolver";
import type { NoteSummary } from "../types";

/**
 * The titles the editor's mention chips show: every note of the tree is live; a note the body
 * mentions that the tree does not hold is asked of the resolver, and is pending until it answers.
 * Recomputed when the tree, the (debounced) body or the resolver's answers change.
 */
export function createTitleMap(
  treeNotes: () => readonly NoteSummary[],
  body: () => string,
  resolver: LinkedNoteResolver,
): () => TitleMap {
  const [answers, setAnswers] = createSignal(0);
  onCleanup(resolver.subscribe(() => setAnswers((n) => n + 1)));
  return createMemo(() => {
    answers();
    const map = new Map<string, TitleEntry>();
    for (const n of treeNotes())
      map.set(n.id.toLowerCase(), { title: n.title, aliases: n.aliases, state: "live" });
    for (const m of mentions(body())) {
      const id = m.target.toLowerCase();
      if (map.has(id)) continue;
      const known = resolver.lookup(id);
      map.set(
        id,
        !known
          ? { title: "", state: "pending" }
          : known.kind === "missing"
            ? { title: "", state: "missing" }
            : { title: known.title, state: known.kind },
      );
    }
    return map;
  });
}
