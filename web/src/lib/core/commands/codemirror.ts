import { dispatcher } from "./keyboard";

/**
 * The shape of a code-editor key binding that sees every key before the editor's own handling
 * (given to the editor's keymap at the highest precedence).
 */
export interface AnyKeyBinding<View> {
  any(view: View, event: KeyboardEvent): boolean;
}

/**
 * Keys typed in the editor's content area reach the dispatcher through this handler, so a key
 * the dispatcher takes (or swallows) never reaches the editor's built-in handling; a command
 * that reports it did not run lets the key fall through to the editor.
 *
 * Use: `Prec.highest(keymap.of([commandKeyHandler()]))`.
 */
export function commandKeyHandler<View extends { dom: Element }>(
  handle: (event: KeyboardEvent, target: Element | null) => boolean = (e, t) =>
    dispatcher.keydown(e, t),
): AnyKeyBinding<View> {
  return {
    any(view, event) {
      const target =
        typeof Element !== "undefined" && event.target instanceof Element ? event.target : view.dom;
      if (!handle(event, target)) return false;
      event.stopPropagation();
      return true;
    },
  };
}
