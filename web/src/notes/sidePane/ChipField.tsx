import { For, Show, createEffect, createSignal, on, onCleanup } from "solid-js";
import { ApiRequestError, displayMessage, isQuiet } from "../../lib/core/api/errors";
import { fuzzyFilter } from "../../lib/core/fuzzy";
import { createTag, noteTags } from "../data";
import { tagSuggestions, type TagOption } from "../rules";
import type { ActiveNote } from "./activeNote";
import {
  chipBlurAction,
  chipKeyAction,
  withChip,
  withoutChip,
  type ChipAction,
  type ChipKind,
} from "./chipRules";
import { chipColors } from "./chipColors";
import { NoteChips } from "./NoteChips";
import { sidePane } from "./sidePaneStore";
import { rememberTagColors } from "./tagColorMemory";

const rank = (items: readonly string[], q: string) =>
  fuzzyFilter(items, q, (t) => ({ primary: t }));
const NEW_TAG_COLOR = "#5b5bd6";
let fieldIds = 0;

/**
 * The tag or alias chips of the active note with a field to add more. Tags get suggestions
 * from the account's tags and a "new" row that creates a tag, optionally with a colour. Every
 * change goes to the note's autosave through the published note.
 */
export function ChipField(props: { kind: ChipKind; note: ActiveNote; disabled?: boolean }) {
  const id = `chip-field-${++fieldIds}`;
  const isTag = () => props.kind === "tag";
  const chips = () => (isTag() ? props.note.tags() : props.note.aliases());
  const setChips = (next: string[]) =>
    isTag() ? props.note.setTags(next) : props.note.setAliases(next);
  const [typed, setTyped] = createSignal("");
  const [message, setMessage] = createSignal<string | undefined>();
  const [focused, setFocused] = createSignal(false);
  const [options, setOptions] = createSignal<TagOption[]>([]);
  const [loading, setLoading] = createSignal(false);
  const [highlight, setHighlight] = createSignal(-1);
  const [creating, setCreating] = createSignal<string | undefined>();
  const [color, setColor] = createSignal(NEW_TAG_COLOR);
  const [busy, setBusy] = createSignal(false);
  let input: HTMLInputElement | undefined;
  let root: HTMLDivElement | undefined;

  const field = () => ({
    kind: props.kind,
    typed: typed(),
    chips: chips(),
    title: props.note.title(),
  });

  const clearTyped = () => {
    setTyped("");
    setMessage(undefined);
    setHighlight(-1);
  };

  const run = (a: ChipAction): boolean => {
    switch (a.kind) {
      case "add":
        setChips(withChip(chips(), a.value));
        clearTyped();
        return true;
      case "refuse":
        setMessage(a.message);
        return true;
      case "clear":
        clearTyped();
        return true;
      case "remove-last":
        setChips(withoutChip(chips(), chips().length - 1));
        setMessage(undefined);
        return true;
      case "leave":
        props.note.focusEditor();
        return true;
      default:
        return false;
    }
  };

  // Suggestions follow the typed text while the tag field has focus; late answers are dropped.
  let asked = 0;
  createEffect(
    on([typed, focused, chips], ([text, isFocused]) => {
      if (!isTag() || !isFocused) return;
      const ticket = ++asked;
      setLoading(true);
      const q = text.trim() === "" ? undefined : text;
      const timer = setTimeout(() => {
        noteTags(q, undefined, 20)
          .then((page) => {
            if (ticket !== asked) return;
            rememberTagColors(page.items);
            setOptions(
              tagSuggestions(
                text,
                page.items.map((t) => t.name),
                chips(),
                rank,
              ),
            );
            setHighlight(-1);
          })
          .catch((e) => {
            if (ticket === asked && !isQuiet(e))
              setMessage(`Could not load tags: ${displayMessage(e)}`);
          })
          .finally(() => ticket === asked && setLoading(false));
      }, 120);
      onCleanup(() => clearTimeout(timer));
    }),
  );

  const listShown = () => isTag() && focused() && creating() === undefined;

  createEffect(() => {
    const want = sidePane.focusRequest();
    if (want === (isTag() ? "tags" : "aliases") && input) {
      input.focus();
      sidePane.focusTaken();
    }
  });

  const pick = (o: TagOption) => {
    if (o.kind === "new") {
      setCreating(o.name);
      setColor(NEW_TAG_COLOR);
      setMessage(undefined);
      return;
    }
    run(chipKeyAction({ ...field(), typed: o.name }, "Enter"));
    input?.focus();
  };

  const back = () => {
    setCreating(undefined);
    input?.focus();
  };

  const create = async () => {
    const name = creating();
    if (name === undefined || busy()) return;
    setBusy(true);
    setMessage(undefined);
    try {
      const tag = await createTag(name, color());
      rememberTagColors([tag]);
    } catch (e) {
      // A tag of that name already exists (made meanwhile): the note simply takes it.
      if (!(e instanceof ApiRequestError && e.code === "conflict")) {
        if (!isQuiet(e)) setMessage(`Could not create tag: ${displayMessage(e)}`);
        setBusy(false);
        return;
      }
    }
    setBusy(false);
    setCreating(undefined);
    run(chipKeyAction({ ...field(), typed: name }, "Enter"));
    input?.focus();
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.isComposing) return;
    const list = listShown() ? options() : [];
    if (list.length > 0 && (e.key === "ArrowDown" || e.key === "ArrowUp")) {
      e.preventDefault();
      const step = e.key === "ArrowDown" ? 1 : -1;
      setHighlight((h) =>
        h < 0 && step < 0 ? list.length - 1 : (h + step + list.length) % list.length,
      );
      return;
    }
    if (e.key === "Enter" && highlight() >= 0 && highlight() < list.length) {
      e.preventDefault();
      pick(list[highlight()]);
      return;
    }
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    if (run(chipKeyAction(field(), e.key))) e.preventDefault();
  };

  const onFocusOut = (e: FocusEvent) => {
    const next = e.relatedTarget as Node | null;
    if (next && root?.contains(next)) return;
    setCreating(undefined);
    run(chipBlurAction(field()));
    setMessage(undefined);
  };

  const optionId = (i: number) => `${id}-option-${i}`;
  const placeholder = () => (isTag() ? "Add tag…" : "Add alias…");
  const label = () => (isTag() ? "Add a tag" : "Add an alias");

  return (
    <div class="chip-field" ref={root} onFocusOut={onFocusOut}>
      <NoteChips
        kind={props.kind}
        chips={chips()}
        color={props.note.tagColor}
        disabled={props.disabled}
        onRemove={(i) => {
          setChips(withoutChip(chips(), i));
          input?.focus();
        }}
      />
      <input
        ref={input}
        class="chip-input"
        placeholder={placeholder()}
        aria-label={label()}
        value={typed()}
        disabled={props.disabled}
        role={isTag() ? "combobox" : undefined}
        aria-autocomplete={isTag() ? "list" : undefined}
        aria-expanded={isTag() ? listShown() && options().length > 0 : undefined}
        aria-controls={isTag() ? `${id}-list` : undefined}
        aria-activedescendant={highlight() >= 0 && listShown() ? optionId(highlight()) : undefined}
        aria-invalid={message() ? "true" : undefined}
        aria-describedby={message() ? `${id}-message` : undefined}
        onInput={(e) => {
          setTyped(e.currentTarget.value);
          setMessage(undefined);
        }}
        onKeyDown={onKeyDown}
        onFocus={() => setFocused(true)}
        onBlur={() => setFocused(false)}
      />
      <Show when={message()}>
        <p class="field-error chip-message" id={`${id}-message`} role="alert">
          {message()}
        </p>
      </Show>
      <Show when={listShown()}>
        <Show when={loading() && options().length === 0}>
          <p class="chip-loading" role="status">
            Loading tags
          </p>
        </Show>
        <Show when={options().length > 0}>
          <ul class="chip-options" id={`${id}-list`} role="listbox" aria-label="Tag suggestions">
            <For each={options()}>
              {(o, i) => (
                <li
                  id={optionId(i())}
                  role="option"
                  aria-selected={highlight() === i()}
                  classList={{ highlighted: highlight() === i(), "new-tag": o.kind === "new" }}
                  onMouseDown={(e) => e.preventDefault()}
                  onMouseEnter={() => setHighlight(i())}
                  onClick={() => pick(o)}
                >
                  <span class="chip-option-name">#{o.name}</span>
                  <Show when={o.kind === "new"}>
                    <span class="chip-option-new">new</span>
                  </Show>
                </li>
              )}
            </For>
          </ul>
        </Show>
      </Show>
      <Show when={creating()}>
        {(name) => (
          <div class="tag-create" role="group" aria-label={`New tag “${name()}”`}>
            <span
              class="note-chip note-tag colored"
              style={{
                "background-color": chipColors(color())?.bg,
                "border-color": chipColors(color())?.bg,
                color: chipColors(color())?.fg,
              }}
            >
              #{name()}
            </span>
            <label class="tag-create-color">
              <span>Tag color</span>
              <input
                type="color"
                value={color()}
                onInput={(e) => setColor(e.currentTarget.value)}
              />
            </label>
            <div class="tag-create-actions">
              <button
                type="button"
                class="button primary small"
                disabled={busy()}
                onClick={() => void create()}
              >
                Create tag
              </button>
              <button type="button" class="button small" onClick={back}>
                Back
              </button>
            </div>
          </div>
        )}
      </Show>
    </div>
  );
}
