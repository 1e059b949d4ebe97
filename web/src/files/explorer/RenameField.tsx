import { onMount } from "solid-js";
import { stemEnd } from "../names";
import type { FileEntry } from "../types";

/**
 * The in-place name field: focused with the name selected up to its extension; Enter or leaving it saves, Escape
 * cancels. It saves at most once.
 */
export function RenameField(props: {
  entry: FileEntry;
  onSave: (name: string) => void;
  onCancel: () => void;
}) {
  let input: HTMLInputElement | undefined;
  let done = false;
  // Read once: a listing that refreshes while the user types must not put the old name back.
  const initialName = props.entry.name;
  const finish = (save: boolean) => {
    if (done) return;
    done = true;
    if (save) props.onSave(input?.value ?? initialName);
    else props.onCancel();
  };
  onMount(() => {
    input?.focus();
    input?.setSelectionRange(0, stemEnd(initialName, props.entry.kind));
  });
  return (
    <input
      ref={input}
      class="files-rename"
      aria-label={props.entry.kind === "folder" ? "Folder name" : "File name"}
      value={initialName}
      onClick={(e) => e.stopPropagation()}
      onDblClick={(e) => e.stopPropagation()}
      onKeyDown={(e) => {
        if (e.key === "Enter") {
          e.preventDefault();
          finish(true);
        } else if (e.key === "Escape") {
          e.preventDefault();
          e.stopPropagation();
          finish(false);
        }
      }}
      onBlur={() => finish(true)}
    />
  );
}
