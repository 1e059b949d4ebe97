import { For, Show, onCleanup, onMount } from "solid-js";

export type MenuItem =
  { label: string; run: () => void; danger?: boolean; disabled?: boolean } | { separator: true };

/**
 * A context menu at a point of the window: focus goes to its first item, Up and Down move,
 * Escape, Tab or a press outside close it and give focus back.
 */
export function Menu(props: {
  label: string;
  title?: string;
  items: MenuItem[];
  x: number;
  y: number;
  onClose: (restoreFocus: boolean) => void;
}) {
  let root: HTMLDivElement | undefined;
  const buttons = () => [...(root?.querySelectorAll<HTMLButtonElement>("[role=menuitem]") ?? [])];
  onMount(() => {
    buttons()[0]?.focus();
    const outside = (e: PointerEvent) => {
      if (root && !root.contains(e.target as Node)) props.onClose(false);
    };
    document.addEventListener("pointerdown", outside, true);
    onCleanup(() => document.removeEventListener("pointerdown", outside, true));
    // Keep the menu inside the window.
    if (root) {
      const r = root.getBoundingClientRect();
      if (r.right > window.innerWidth) root.style.left = `${Math.max(0, props.x - r.width)}px`;
      if (r.bottom > window.innerHeight)
        root.style.top = `${Math.max(0, window.innerHeight - r.height - 4)}px`;
    }
  });
  const onKeyDown = (e: KeyboardEvent) => {
    const list = buttons().filter((b) => !b.disabled);
    const at = list.indexOf(document.activeElement as HTMLButtonElement);
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      const step = e.key === "ArrowDown" ? 1 : -1;
      list[(at + step + list.length) % list.length]?.focus();
    } else if (e.key === "Home" || e.key === "End") {
      e.preventDefault();
      (e.key === "Home" ? list[0] : list.at(-1))?.focus();
    } else if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      props.onClose(true);
    } else if (e.key === "Tab") {
      props.onClose(false);
    }
  };
  return (
    <div
      ref={root}
      class="files-menu"
      role="menu"
      aria-label={props.label}
      style={{ left: `${props.x}px`, top: `${props.y}px` }}
      onKeyDown={onKeyDown}
      onContextMenu={(e) => e.preventDefault()}
    >
      <Show when={props.title}>
        <p class="files-menu-title" aria-hidden="true">
          {props.title}
        </p>
      </Show>
      <For each={props.items}>
        {(item) =>
          "separator" in item ? (
            <hr role="separator" />
          ) : (
            <button
              type="button"
              role="menuitem"
              tabindex="-1"
              classList={{ danger: item.danger }}
              disabled={item.disabled}
              onClick={() => {
                props.onClose(false);
                item.run();
              }}
            >
              {item.label}
            </button>
          )
        }
      </For>
    </div>
  );
}
