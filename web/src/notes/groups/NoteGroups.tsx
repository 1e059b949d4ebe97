import { createAsync, useLocation, useNavigate, useParams } from "@solidjs/router";
import { For, Show, createEffect, createMemo, createSignal, on, untrack } from "solid-js";
import { settingAt, useSettings } from "../../lib/core/prefs/preferences";
import { noteTree } from "../data";
import { rememberNote } from "../recent";
import { openNote, resetSizes, resizeSplit } from "../tabs/layout";
import {
  applyLayout,
  pruneToTree,
  setLayoutPersisted,
  startLayout,
  tabsLayout,
} from "../tabs/store";
import { findSplit, focusedGroup, groupsOf, mapGroup } from "../tabs/tree";
import type { LayoutNode } from "../tabs/types";
import { GroupView } from "./GroupView";
import "./groups.css";

const RESIZE_KEY_STEP = 0.02;

function nodeAt(node: LayoutNode, id: string): LayoutNode | undefined {
  if (node.id === id) return node;
  if (node.kind === "group") return undefined;
  for (const c of node.children) {
    const n = nodeAt(c, id);
    if (n) return n;
  }
  return undefined;
}

/** At this width and below, one group shows at a time. */
const NARROW_QUERY = "(max-width: 767px)";
const narrowList = typeof matchMedia === "function" ? matchMedia(NARROW_QUERY) : undefined;
const [narrow, setNarrow] = createSignal(narrowList?.matches ?? false);
narrowList?.addEventListener("change", () => setNarrow(narrowList.matches));

function NodeView(props: { id: string }) {
  const node = createMemo(() => nodeAt(tabsLayout().root, props.id));
  return (
    <Show when={node()?.kind === "split"} fallback={<GroupView id={props.id} narrow={narrow()} />}>
      <SplitView id={props.id} />
    </Show>
  );
}

function SplitView(props: { id: string }) {
  const split = () => findSplit(tabsLayout().root, props.id);
  const childIds = createMemo(() => split()?.children.map((c) => c.id) ?? [], undefined, {
    equals: (a, b) => a.length === b.length && a.every((x, i) => x === b[i]),
  });
  const horizontal = () => split()?.direction === "horizontal";
  let box: HTMLDivElement | undefined;
  const drag = (divider: number, e: PointerEvent) => {
    if (!box) return;
    e.preventDefault();
    const r = box.getBoundingClientRect();
    const extent = horizontal() ? r.width : r.height;
    let last = horizontal() ? e.clientX : e.clientY;
    const move = (m: PointerEvent) => {
      const at = horizontal() ? m.clientX : m.clientY;
      applyLayout(resizeSplit(tabsLayout(), props.id, divider, (at - last) / extent));
      last = at;
    };
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };
  const onKey = (divider: number, e: KeyboardEvent) => {
    const back = horizontal() ? "ArrowLeft" : "ArrowUp";
    const fwd = horizontal() ? "ArrowRight" : "ArrowDown";
    if (e.key !== back && e.key !== fwd) return;
    e.preventDefault();
    const d = e.key === fwd ? RESIZE_KEY_STEP : -RESIZE_KEY_STEP;
    applyLayout(resizeSplit(tabsLayout(), props.id, divider, d));
  };
  return (
    <div
      class="note-split"
      classList={{ horizontal: horizontal(), vertical: !horizontal() }}
      ref={box}
    >
      <For each={childIds()}>
        {(id, i) => (
          <>
            <Show when={i() > 0}>
              <div
                class="split-divider"
                role="separator"
                tabIndex={0}
                aria-label="Resize groups"
                aria-orientation={horizontal() ? "vertical" : "horizontal"}
                aria-valuenow={Math.round((split()?.sizes[i() - 1] ?? 0) * 100)}
                aria-valuemin={8}
                aria-valuemax={92}
                onPointerDown={(e) => drag(i() - 1, e)}
                onDblClick={() => applyLayout(resetSizes(tabsLayout(), props.id))}
                onKeyDown={(e) => onKey(i() - 1, e)}
              />
            </Show>
            <div class="split-child" style={{ flex: `${split()?.sizes[i()] ?? 0} 1 0` }}>
              <NodeView id={id} />
            </div>
          </>
        )}
      </For>
    </div>
  );
}

function decodeHash(hash: string): string | undefined {
  const h = hash.replace(/^#/, "");
  if (!h) return undefined;
  try {
    return decodeURIComponent(h);
  } catch {
    return undefined;
  }
}

/**
 * The notes in their tab groups. The layout leads: in-app opens change it and the address
 * follows the focused group's active note; an address typed or followed opens its note in the
 * focused group as a new tab, and /notes clears the focused group's active tab.
 */
export function NoteGroups() {
  const params = useParams<{ noteId?: string }>();
  const location = useLocation();
  const navigate = useNavigate();
  const settings = useSettings();
  const restore = () => settingAt(settings(), "notes.restoreTabs") === true;
  startLayout(untrack(restore));
  createEffect(on(restore, (on) => setLayoutPersisted(on), { defer: true }));

  // Address to layout.
  createEffect(
    on(
      () => [params.noteId, location.hash] as const,
      ([noteId, hash]) => {
        const l = untrack(tabsLayout);
        const g = focusedGroup(l);
        if (noteId === undefined) {
          if (g.active !== null) applyLayout(mapGroup(l, g.id, (x) => ({ ...x, active: null })));
          return;
        }
        const heading = decodeHash(hash);
        if (g.active === noteId && heading === undefined) return;
        applyLayout(openNote(l, g.id, noteId, true, heading));
      },
    ),
  );
  // Layout to address.
  createEffect(
    on(
      () => focusedGroup(tabsLayout()).active,
      (active) => {
        const current = untrack(() => params.noteId);
        if (active === null) {
          if (current !== undefined) navigate("/notes");
        } else if (active !== current) navigate(`/notes/${encodeURIComponent(active)}`);
        if (active !== null) rememberNote(active);
      },
      { defer: true },
    ),
  );
  // Notes that leave the tree lose their tabs.
  const tree = createAsync(() => noteTree());
  createEffect(() => {
    const t = tree();
    if (t) pruneToTree(new Set(t.notes.map((n) => n.id)));
  });
  const rootId = createMemo(() => tabsLayout().root.id);
  const count = () => groupsOf(tabsLayout().root).length;
  return (
    <div class="note-groups" classList={{ narrow: narrow() }} data-groups={count()}>
      <Show when={rootId()} keyed>
        {(id) => <NodeView id={id} />}
      </Show>
    </div>
  );
}
