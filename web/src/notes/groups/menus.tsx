import MoreHorizontal from "lucide-solid/icons/ellipsis";
import ChevronDown from "lucide-solid/icons/chevron-down";
import { For, Show, createSignal, onCleanup, type JSX } from "solid-js";
import { showToast } from "../../lib/core/shell/toasts";
import { closeOthers, closeTab, moveTab, splitGroup, togglePin } from "../tabs/layout";
import { applyLayout, tabsLayout } from "../tabs/store";
import { groupsOf } from "../tabs/tree";
import type { Edge } from "../tabs/types";

export interface MenuItem {
  label: string;
  run: () => void;
  checked?: boolean;
}

/** A button opening a small menu of actions; Escape or a pick closes it. */
function Menu(props: { label: string; icon: JSX.Element; items: MenuItem[]; class?: string }) {
  const [open, setOpen] = createSignal(false);
  // The menu lies over the page at its button, so a scrolling tab bar never clips it.
  const [at, setAt] = createSignal({ top: 0, left: 0 });
  let root: HTMLSpanElement | undefined;
  const onDoc = (e: PointerEvent) => {
    if (root && !root.contains(e.target as Node)) setOpen(false);
  };
  document.addEventListener("pointerdown", onDoc);
  onCleanup(() => document.removeEventListener("pointerdown", onDoc));
  return (
    <span class={`group-menu ${props.class ?? ""}`} ref={root}>
      <button
        type="button"
        class="icon-button"
        aria-label={props.label}
        title={props.label}
        aria-haspopup="menu"
        aria-expanded={open()}
        onClick={(e) => {
          const r = e.currentTarget.getBoundingClientRect();
          setAt({ top: r.bottom + 2, left: Math.max(0, Math.min(r.left, innerWidth - 200)) });
          setOpen(!open());
          if (open())
            requestAnimationFrame(() =>
              root?.querySelector<HTMLElement>("[role^=menuitem]")?.focus(),
            );
        }}
      >
        {props.icon}
      </button>
      <Show when={open()}>
        <div
          class="menu group-menu-list"
          role="menu"
          aria-label={props.label}
          style={{ top: `${at().top}px`, left: `${at().left}px` }}
          onKeyDown={(e) => {
            if (e.key === "Escape") {
              e.stopPropagation();
              setOpen(false);
              root?.querySelector<HTMLElement>("button")?.focus();
            }
          }}
        >
          <For each={props.items}>
            {(item) => (
              <button
                type="button"
                role={item.checked === undefined ? "menuitem" : "menuitemcheckbox"}
                aria-checked={item.checked === undefined ? undefined : item.checked}
                onClick={() => {
                  setOpen(false);
                  item.run();
                }}
              >
                {item.checked === undefined ? "" : item.checked ? "✓ " : ""}
                {item.label}
              </button>
            )}
          </For>
        </div>
      </Show>
    </span>
  );
}

/** Writes the note's address to the clipboard and says how it went. */
export async function copyNoteLink(noteId: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(`${location.origin}/notes/${encodeURIComponent(noteId)}`);
    showToast({ region: "notifications", text: "Link copied." });
  } catch {
    showToast({ region: "notifications", text: "Could not copy the link." });
  }
}

export function TabMenu(props: {
  groupId: string;
  noteId: string;
  title: string;
  pinned: boolean;
  several: boolean;
}) {
  const split = (edge: Edge) =>
    applyLayout(splitGroup(tabsLayout(), props.groupId, edge, props.noteId));
  const items = (): MenuItem[] => [
    { label: "Close", run: () => applyLayout(closeTab(tabsLayout(), props.groupId, props.noteId)) },
    {
      label: "Close others",
      run: () => applyLayout(closeOthers(tabsLayout(), props.groupId, props.noteId)),
    },
    { label: "Split right", run: () => split("right") },
    { label: "Split down", run: () => split("bottom") },
    {
      label: props.pinned ? "Unpin" : "Pin",
      run: () => applyLayout(togglePin(tabsLayout(), props.groupId, props.noteId)),
    },
    { label: "Copy link", run: () => void copyNoteLink(props.noteId) },
    ...(props.several
      ? [
          {
            label: "Move to next group",
            run: () => {
              const gs = groupsOf(tabsLayout().root);
              const at = gs.findIndex((g) => g.id === props.groupId);
              const to = gs[(at + 1) % gs.length]!;
              applyLayout(
                moveTab(tabsLayout(), props.groupId, props.noteId, to.id, to.tabs.length),
              );
            },
          },
        ]
      : []),
  ];
  return (
    <Menu
      class="tab-menu"
      label={`Tab menu for ${props.title}`}
      icon={<ChevronDown size={12} aria-hidden="true" />}
      items={items()}
    />
  );
}

export function GroupMenu(props: {
  groupId: string;
  stacked: boolean;
  onStack: () => void;
  onSplit: (edge: Edge) => void;
  onClose: () => void;
}) {
  return (
    <Menu
      label="Group menu"
      icon={<MoreHorizontal size={16} aria-hidden="true" />}
      items={[
        { label: "Stacked tabs", checked: props.stacked, run: props.onStack },
        { label: "Split right", run: () => props.onSplit("right") },
        { label: "Split down", run: () => props.onSplit("bottom") },
        { label: "Close group", run: props.onClose },
      ]}
    />
  );
}
