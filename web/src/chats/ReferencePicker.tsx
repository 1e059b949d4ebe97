import { For, Match, Show, Switch, createEffect, createSignal, on, onCleanup } from "solid-js";
import { searchAll } from "../search/data";
import type { SearchHit } from "../search/types";
import { REFERENCE_KINDS, typedMention } from "./mentions";
import { referenceOf } from "./references";

/** The wait after typing before the search is asked. */
const SEARCH_DELAY_MS = 120;

const KIND_NAMES: Record<string, string> = {
  project: "Project",
  project_item: "Project card",
  note: "Note",
  metric: "Metric",
  goal: "Goal",
  workout_plan: "Workout plan",
  timer: "Timer",
  card: "Card",
  schedule: "Schedule",
};

/**
 * Suggestions for the `@` being typed in a text box, from the app-wide search. The owner
 * forwards its keys: `move`, `pick` and `close` answer whether the picker was open.
 */
export function createReferencePicker(
  box: () => HTMLTextAreaElement | undefined,
  setText: (t: string) => void,
) {
  const [typed, setTyped] = createSignal<{ from: number; query: string; to: number }>();
  const [hits, setHits] = createSignal<SearchHit[]>([]);
  const [searching, setSearching] = createSignal(false);
  const [active, setActive] = createSignal(0);
  const [closedAt, setClosedAt] = createSignal<number>();

  /** Re-reads the `@` before the caret; call after every input and caret move. */
  const update = () => {
    const el = box();
    if (!el || el.selectionStart !== el.selectionEnd) return setTyped(undefined);
    const found = typedMention(el.value, el.selectionStart);
    if (!found || found.from === closedAt()) return setTyped(undefined);
    setClosedAt(undefined);
    setTyped({ ...found, to: el.selectionStart });
  };

  let timer: ReturnType<typeof setTimeout> | undefined;
  createEffect(
    on(
      () => typed()?.query,
      (query) => {
        clearTimeout(timer);
        setActive(0);
        if (query === undefined || query.trim() === "") {
          setHits([]);
          setSearching(false);
          return;
        }
        setSearching(true);
        timer = setTimeout(() => {
          void searchAll(query).then(
            (found) => {
              if (typed()?.query !== query) return;
              setHits(found.filter((h) => REFERENCE_KINDS.has(h.kind)).slice(0, 20));
              setSearching(false);
            },
            () => {
              if (typed()?.query === query) setSearching(false);
            },
          );
        }, SEARCH_DELAY_MS);
      },
    ),
  );
  onCleanup(() => clearTimeout(timer));

  const open = () => typed() !== undefined;
  const pick = (hit?: SearchHit): boolean => {
    const t = typed();
    const el = box();
    if (!t || !el) return false;
    const chosen = hit ?? hits()[active()];
    if (!chosen) return true;
    const reference =
      chosen.kind === "project_item"
        ? referenceOf(chosen.title, chosen.kind, chosen.id, chosen.parentId)
        : referenceOf(chosen.title, chosen.kind, chosen.id);
    const next = `${el.value.slice(0, t.from)}${reference} ${el.value.slice(t.to)}`;
    setText(next);
    setTyped(undefined);
    const caret = t.from + reference.length + 1;
    queueMicrotask(() => {
      el.value = next;
      el.setSelectionRange(caret, caret);
      el.focus();
    });
    return true;
  };
  const move = (by: number): boolean => {
    if (!open()) return false;
    const n = hits().length;
    if (n) setActive((i) => (i + by + n) % n);
    return true;
  };
  const close = (): boolean => {
    if (!open()) return false;
    setClosedAt(typed()!.from);
    setTyped(undefined);
    return true;
  };

  const List = () => (
    <Show when={typed()}>
      {(t) => (
        <div class="chats-references">
          <Switch>
            <Match when={t().query.trim() === ""}>
              <p class="chats-note">Search for a project, note, goal, card…</p>
            </Match>
            <Match when={searching() && hits().length === 0}>
              <p class="chats-note">Searching…</p>
            </Match>
            <Match when={hits().length === 0}>
              <p class="chats-note">Nothing matches “{t().query}”.</p>
            </Match>
          </Switch>
          <Show when={hits().length > 0}>
            <ul id="chats-reference-list" role="listbox" aria-label="Items to reference">
              <For each={hits()}>
                {(h, i) => (
                  <li
                    id={`chats-reference-${i()}`}
                    role="option"
                    aria-selected={i() === active()}
                    onMouseDown={(e) => {
                      e.preventDefault();
                      pick(h);
                    }}
                  >
                    <span>{h.title || "Untitled"}</span>{" "}
                    <span class="chats-note">{KIND_NAMES[h.kind] ?? h.kind}</span>
                  </li>
                )}
              </For>
            </ul>
          </Show>
        </div>
      )}
    </Show>
  );

  const activeId = () => (open() && hits().length ? `chats-reference-${active()}` : undefined);

  return { update, pick: () => (open() ? pick() : false), move, close, open, activeId, List };
}
