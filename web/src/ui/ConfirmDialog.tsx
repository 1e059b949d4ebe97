import { Show, createEffect } from "solid-js";
import { confirmRequest } from "../lib/core/shell/confirm";

/** The single confirmation dialog; cancel has the initial focus. */
export function ConfirmDialogHost() {
  let dialog: HTMLDialogElement | undefined;
  let cancel: HTMLButtonElement | undefined;
  let returnFocus: Element | null = null;
  createEffect(() => {
    const r = confirmRequest();
    if (!dialog) return;
    if (r && !dialog.open) {
      returnFocus = document.activeElement;
      dialog.showModal();
      cancel?.focus();
    } else if (!r && dialog.open) {
      dialog.close();
      (returnFocus as HTMLElement | null)?.focus?.();
    }
  });
  return (
    <dialog
      ref={dialog}
      class="confirm-dialog"
      role="alertdialog"
      aria-labelledby="confirm-title"
      aria-describedby="confirm-body"
      onCancel={(e) => {
        e.preventDefault();
        confirmRequest()?.resolve(false);
      }}
    >
      <Show when={confirmRequest()}>
        {(r) => (
          <>
            <h2 id="confirm-title">{r().title}</h2>
            <Show when={r().body}>
              <p id="confirm-body">{r().body}</p>
            </Show>
            <div class="dialog-actions">
              <button ref={cancel} type="button" class="button" onClick={() => r().resolve(false)}>
                {r().cancel}
              </button>
              <button
                type="button"
                class={r().danger ? "button danger" : "button primary"}
                onClick={() => r().resolve(true)}
              >
                {r().confirm}
              </button>
            </div>
          </>
        )}
      </Show>
    </dialog>
  );
}
