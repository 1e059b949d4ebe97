import { For, onCleanup, onMount } from "solid-js";

/**
 * The canvas's context menu (right click, or a half-second press on touch): a menu at the
 * pointer with the usual actions. Arrow keys move between items, Escape closes.
 */
export interface MenuItem {
  label: string;
  run: () => void;
  disabled?: boolean;
}

export function ContextMenu(props: {
  x: number;
  y: number;
  items: MenuItem[];
  onClose: () => void;
}) {
  let menu!: HTMLDivElement;
  const buttons = () => [...menu.querySelectorAll<HTMLButtonElement>("button:not(:disabled)")];
  onMount(() => {
    // Kept inside the window.
    const r = menu.getBoundingClientRect();
    if (r.bottom > innerHeight) menu.style.top = `${Math.max(4, innerHeight - r.height - 4)}px`;
    if (r.right > innerWidth) menu.style.left = `${Math.max(4, innerWidth - r.width - 4)}px`;
    buttons()[0]?.focus();
    const away = (e: PointerEvent) => {
      if (!menu.contains(e.target as Node)) props.onClose();
    };
    document.addEventListener("pointerdown", away, true);
    onCleanup(() => document.removeEventListener("pointerdown", away, true));
  });
  const onKey = (e: KeyboardEvent) => {
    const list = buttons();
    const at = list.indexOf(document.activeElement as HTMLButtonElement);
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      const next = (at + (e.key === "ArrowDown" ? 1 : list.length - 1)) % list.length;
      list[next]?.focus();
    } else if (e.key === "Escape" || e.key === "Tab") {
      e.preventDefault();
      e.stopPropagation();
      props.onClose();
    }
  };
  return (
    <div
      ref={menu}
      class="diagram-menu"
      role="menu"
      aria-label="Diagram actions"
      style={{ left: `${props.x}px`, top: `${props.y}px` }}
      onKeyDown={onKey}
    >
      <For each={props.items}>
        {(item) => (
          <button
            type="button"
            role="menuitem"
            disabled={item.disabled}
            onClick={() => {
              props.onClose();
              item.run();
            }}
          >
            {item.label}
          </button>
        )}
      </For>
    </div>
  );
}
