import { statusText } from "../../lib/core/commands/keyboard";

/**
 * The hidden status region: the keyboard's current announcement as text. Speech goes through
 * the shell's live regions, so this one is not live itself (it would be spoken twice).
 */
export function CommandStatus() {
  return (
    <div class="sr-only" data-command-status aria-live="off">
      {statusText()}
    </div>
  );
}
