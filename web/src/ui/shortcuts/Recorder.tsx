import { Show, createSignal, onMount } from "solid-js";
import { shortcutText } from "../../lib/core/commands/display";
import { platform } from "../../lib/core/commands/keyboard";
import {
  canChooseLong,
  emptyRecording,
  recordKeyDown,
  recordKeyUp,
  recordedKey,
} from "../../lib/core/commands/recording";
import type { AnyCommand, ScopeDefinition } from "../../lib/core/commands/types";
import { isHeldCommand, shortcutProblem } from "../../lib/core/commands/validation";
import "./shortcuts.css";

/**
 * Records a new shortcut for a command: key presses become strokes in a read-only field, with
 * the validation message or the conflict notice beneath. Tab moves on to Save, Escape cancels.
 */
export function Recorder(props: {
  command: AnyCommand;
  scope: ScopeDefinition | undefined;
  /** The title of the command the key is already used by, if any. */
  usedBy: (key: string) => string | undefined;
  onSave: (key: string) => void;
  onCancel: () => void;
}) {
  const [recording, setRecording] = createSignal(emptyRecording);
  const held = () => isHeldCommand(props.command);
  const key = () => recordedKey(recording());
  const problem = () => {
    const k = key();
    return k
      ? shortcutProblem(k, { command: props.command, scope: props.scope }, platform, {
          recording: true,
        })
      : undefined;
  };
  const conflict = () => {
    const k = key();
    const title = k && !problem() ? props.usedBy(k) : undefined;
    return title ? `Already used by ${title}. Saving replaces it.` : undefined;
  };
  let field: HTMLInputElement | undefined;
  onMount(() => field?.focus());

  const keydown = (e: KeyboardEvent) => {
    if (e.key === "Tab" && !e.ctrlKey && !e.metaKey && !e.altKey) return;
    e.preventDefault();
    e.stopPropagation();
    if (e.key === "Escape" && !e.ctrlKey && !e.metaKey && !e.altKey && !e.shiftKey) {
      props.onCancel();
      return;
    }
    if (e.repeat) return;
    setRecording((r) => recordKeyDown(r, e, platform, held()));
  };
  const keyup = (e: KeyboardEvent) => {
    setRecording((r) => recordKeyUp(r, e, platform, held()));
  };
  const save = () => {
    const k = key();
    if (k && !problem()) props.onSave(k);
  };

  return (
    <div class="shortcut-recorder">
      <div class="row">
        <input
          ref={field}
          readonly
          data-command-ignore
          placeholder="Press keys…"
          aria-label={`Press the new shortcut for ${props.command.title}. Tab moves to Save, Escape cancels.`}
          aria-describedby={`recorder-message-${props.command.id}`}
          aria-invalid={problem() ? "true" : undefined}
          value={key() ? shortcutText(key()!, platform, held()) : ""}
          onKeyDown={keydown}
          onKeyUp={keyup}
        />
        <button
          type="button"
          class="button primary"
          disabled={!key() || !!problem()}
          onClick={save}
        >
          Save
        </button>
        <button
          type="button"
          class="button"
          onClick={() => {
            setRecording(emptyRecording);
            field?.focus();
          }}
        >
          Clear
        </button>
        <button type="button" class="button" onClick={() => props.onCancel()}>
          Cancel
        </button>
      </div>
      <p
        id={`recorder-message-${props.command.id}`}
        class="recorder-message"
        classList={{ notice: !problem() }}
        role="status"
      >
        <Show when={problem() ?? conflict()}>{(m) => m()}</Show>
      </p>
      <div class="row" role="group" aria-label="Press kind">
        <button
          type="button"
          class="button small"
          aria-pressed={!recording().long}
          disabled={!canChooseLong(recording(), held())}
          onClick={() => setRecording((r) => ({ ...r, long: false }))}
        >
          Normal press
        </button>
        <button
          type="button"
          class="button small"
          aria-pressed={recording().long}
          disabled={!canChooseLong(recording(), held())}
          onClick={() => setRecording((r) => ({ ...r, long: true }))}
        >
          Long press
        </button>
      </div>
    </div>
  );
}
