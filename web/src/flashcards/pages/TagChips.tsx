import { For, Show } from "solid-js";
import type { CardTag } from "../types";

/** A card's tags as chips in their colours. */
export function TagChips(props: { tags: Pick<CardTag, "id" | "name" | "color">[] }) {
  return (
    <Show when={props.tags.length > 0}>
      <ul class="fc-chips" aria-label="Tags">
        <For each={props.tags}>
          {(t) => (
            <li class="fc-chip" style={t.color ? { "--chip": t.color } : undefined}>
              {t.name}
            </li>
          )}
        </For>
      </ul>
    </Show>
  );
}
