import { For, createMemo, createSignal, onMount } from "solid-js";
import { moveDestinations, type Destination } from "../moves";
import { moveTitle } from "../texts";
import type { FileEntry, Folder } from "../types";
import { movedOf } from "./controller";

/**
 * Chooses where entries go: "My files" and the folder tree, with the destinations the move
 * cannot go to disabled. A double click on an allowed destination moves at once.
 */
export function MoveDialog(props: {
  entries: FileEntry[];
  folders: Folder[];
  onMove: (folderId: string | null) => Promise<unknown>;
  onClose: () => void;
}) {
  let dialog: HTMLDialogElement | undefined;
  let list: HTMLUListElement | undefined;
  const destinations = createMemo(() =>
    moveDestinations(props.folders, props.entries.map(movedOf)),
  );
  const [active, setActive] = createSignal(0);
  const [chosen, setChosen] = createSignal<Destination>();
  const [busy, setBusy] = createSignal(false);
  const idOf = (i: number) => `files-move-option-${i}`;

  onMount(() => {
    dialog?.showModal();
    const first = destinations().findIndex((d) => !d.disabled);
    setActive(Math.max(0, first));
    list?.focus();
  });

  const moveTo = async (d: Destination | undefined) => {
    if (!d || d.disabled || busy()) return;
    setBusy(true);
    try {
      await props.onMove(d.folderId);
    } finally {
      setBusy(false);
    }
  };

  const choose = (i: number) => {
    setActive(i);
    const d = destinations()[i];
    if (d && !d.disabled) setChosen(d);
  };

  const onKeyDown = (e: KeyboardEvent) => {
    const n = destinations().length;
    const go = (i: number) => {
      e.preventDefault();
      choose(Math.min(n - 1, Math.max(0, i)));
      document.getElementById(idOf(active()))?.scrollIntoView({ block: "nearest" });
    };
    if (e.key === "ArrowDown") go(active() + 1);
    else if (e.key === "ArrowUp") go(active() - 1);
    else if (e.key === "Home") go(0);
    else if (e.key === "End") go(n - 1);
    else if (e.key === "Enter") {
      e.preventDefault();
      void moveTo(destinations()[active()]);
    }
  };

  return (
    <dialog
      ref={dialog}
      class="files-move-dialog"
      aria-labelledby="files-move-title"
      onCancel={(e) => {
        e.preventDefault();
        props.onClose();
      }}
    >
      <h2 id="files-move-title">{moveTitle(props.entries)}</h2>
      <ul
        ref={list}
        class="files-move-list"
        role="listbox"
        aria-label="Destination"
        tabindex="0"
        aria-activedescendant={idOf(active())}
        onKeyDown={onKeyDown}
      >
        <For each={destinations()}>
          {(d, i) => (
            <li
              id={idOf(i())}
              role="option"
              aria-selected={chosen() === d}
              aria-disabled={d.disabled ? "true" : undefined}
              classList={{ active: active() === i(), disabled: d.disabled }}
              style={{ "padding-inline-start": `${8 + d.depth * 16}px` }}
              onClick={() => choose(i())}
              onDblClick={() => void moveTo(d)}
            >
              {d.name}
            </li>
          )}
        </For>
      </ul>
      <div class="dialog-actions">
        <button type="button" class="button" onClick={() => props.onClose()}>
          Cancel
        </button>
        <button
          type="button"
          class="button primary"
          disabled={!chosen() || busy()}
          aria-busy={busy()}
          onClick={() => void moveTo(chosen())}
        >
          Move here
        </button>
      </div>
    </dialog>
  );
}
