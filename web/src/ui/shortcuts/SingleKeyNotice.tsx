import { Show } from "solid-js";
import { shortcutText } from "../../lib/core/commands/display";
import { commandKeys, platform, registry } from "../../lib/core/commands/keyboard";
import { writeSingleKey } from "../../lib/core/commands/keyboardSettings";
import { useUpdateSettings } from "../../lib/core/prefs/preferences";
import { ToggleSwitch } from "../Switch";
import { ledByModifier } from "./singleKeys";

/** A key string as the user reads it, strokes joined with "then". */
export function strokesText(key: string): string {
  return key
    .split(" ")
    .map((s) => shortcutText(s, platform))
    .join(" then ");
}

/**
 * The help command's keys that work everywhere ("Ctrl+; then /"): led by a modifier, so neither
 * the switch nor a text field with the focus stops them.
 */
function helpKeysText(): string | undefined {
  const help = registry.command("app.help");
  const keys = help ? commandKeys(help).filter((k) => ledByModifier(k)) : [];
  return keys.length > 0 ? keys.map(strokesText).join(" or ") : undefined;
}

/**
 * Says, beside the list of keys, that sequences led by a plain key are off, with the switch
 * that turns them on. Shown only while they are off.
 */
export function SingleKeyNotice(props: { on: boolean; id: string; withSwitch?: boolean }) {
  const update = useUpdateSettings();
  const change = (on: boolean) => void update((s) => writeSingleKey(s, on)).catch(() => {});
  return (
    <Show when={!props.on}>
      <div class="single-key-notice" role="note" id={`${props.id}-note`}>
        <p>
          Single-key shortcuts are off, so sequences that start with a plain letter (marked “off”
          below) do nothing.
          <Show when={helpKeysText()}>{(t) => <> {t()} opens this list from anywhere.</>}</Show>
        </p>
        <Show when={props.withSwitch !== false}>
          <ToggleSwitch
            id={props.id}
            label="Single-key shortcuts"
            checked={false}
            onChange={change}
          />
        </Show>
      </div>
    </Show>
  );
}
