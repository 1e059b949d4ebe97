import { createAsync } from "@solidjs/router";
import { For, createSignal } from "solid-js";
import { tagPage } from "../data";

/** Tag names for a card: pick existing tags or type new ones (Enter or comma adds). */
export function TagInput(props: {
  id: string;
  value: string[];
  onChange: (tags: string[]) => void;
  describedBy?: string;
  invalid?: boolean;
}) {
  const [text, setText] = createSignal("");
  const suggestions = createAsync(() => tagPage(text().trim() || undefined, undefined, 20));
  const colorOf = (name: string) =>
    suggestions()?.items.find((t) => t.name.toLowerCase() === name.toLowerCase())?.color ?? null;
  const add = () => {
    const name = text().trim().replace(/,$/, "").trim();
    if (name && !props.value.some((t) => t.toLowerCase() === name.toLowerCase())) {
      props.onChange([...props.value, name]);
    }
    setText("");
  };
  return (
    <div class="fc-tag-input">
      <ul class="fc-chips">
        <For each={props.value}>
          {(name) => (
            <li class="fc-chip" style={colorOf(name) ? { "--chip": colorOf(name)! } : undefined}>
              {name}
              <button
                type="button"
                class="fc-chip-remove"
                aria-label={`Remove tag ${name}`}
                onClick={() => props.onChange(props.value.filter((t) => t !== name))}
              >
                ×
              </button>
            </li>
          )}
        </For>
      </ul>
      <input
        id={props.id}
        list={`${props.id}-suggestions`}
        value={text()}
        aria-describedby={props.describedBy}
        aria-invalid={props.invalid}
        onInput={(e) => {
          const v = e.currentTarget.value;
          setText(v);
          if (v.endsWith(",")) add();
        }}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            add();
          }
        }}
        onBlur={() => text().trim() && add()}
      />
      <datalist id={`${props.id}-suggestions`}>
        <For each={suggestions()?.items ?? []}>{(t) => <option value={t.name} />}</For>
      </datalist>
    </div>
  );
}
