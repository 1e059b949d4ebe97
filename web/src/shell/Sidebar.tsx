import { A, useLocation, useNavigate } from "@solidjs/router";
import { For, Show, createEffect, createSignal, on, onCleanup, onMount } from "solid-js";
import Sortable from "sortablejs";
import Search from "lucide-solid/icons/search";
import Settings from "lucide-solid/icons/settings";
import User from "lucide-solid/icons/user";
import PanelLeftClose from "lucide-solid/icons/panel-left-close";
import PanelLeftOpen from "lucide-solid/icons/panel-left-open";
import Ellipsis from "lucide-solid/icons/ellipsis";
import BookOpen from "lucide-solid/icons/book-open";
import {
  commandAriaKeys,
  commandShortcutText,
  keyboardVersion,
  openSearchEvent,
} from "../lib/core/commands";
import { docsPathFor, registerDocsCommands } from "../docs/commands";
import { NavIcon } from "../ui/Icon";
import { Logo } from "../ui/Logo";
import { ThemeToggle } from "../ui/ThemeToggle";
import {
  settingAt,
  setSettingAt,
  useAccount,
  useSettings,
  useUpdateSettings,
  useVisibleApps,
} from "../lib/core/prefs/preferences";

/** The search command's first binding as the user reads it; it follows rebinding. */
const searchShortcut = () => (keyboardVersion(), commandShortcutText("app.search.open"));

function openSearch() {
  window.dispatchEvent(new CustomEvent(openSearchEvent));
}

/** "Docs": the help page for the current path. */
function DocsLink(props: { label: string; onNavigate?: () => void }) {
  const location = useLocation();
  return (
    <A
      href={docsPathFor(location.pathname)}
      class="nav-link"
      title={props.label}
      activeClass=""
      end
      onClick={props.onNavigate}
    >
      <BookOpen size={18} aria-hidden="true" />
      <span class="nav-label">{props.label}</span>
    </A>
  );
}

/** Whether a navigation link is the current section. */
function isActive(link: string, path: string): boolean {
  const p = path.toLowerCase();
  return link === "/" ? p === "/" : p === link || p.startsWith(`${link}/`);
}

function MainNav() {
  const apps = useVisibleApps();
  const settings = useSettings();
  const update = useUpdateSettings();
  const location = useLocation();
  let list: HTMLUListElement | undefined;
  let sortable: Sortable | undefined;

  const reorderable = () => settingAt(settings(), "navigation.reorderable") === true;
  createEffect(() => {
    if (!list) return;
    if (reorderable() && !sortable) {
      sortable = Sortable.create(list, {
        animation: 150,
        // Pointer-driven dragging behaves the same with mouse, touch and pen.
        forceFallback: true,
        fallbackTolerance: 3,
        filter: "[data-fixed]",
        preventOnFilter: false,
        onMove: (e) => !(e.related as HTMLElement).hasAttribute("data-fixed"),
        onEnd: (e) => {
          const from = e.oldIndex ?? 0;
          const to = e.newIndex ?? 0;
          if (from === to) return;
          const links = apps().map((a) => a.link);
          const [moved] = links.splice(from, 1);
          links.splice(to, 0, moved);
          // The list is drawn from the settings: put the element back and let the new order
          // re-render it, so the DOM and the rendered list never disagree.
          list!.insertBefore(e.item, list!.children[from > to ? from + 1 : from] ?? null);
          const order = links.filter((l) => l !== "/");
          update((s) => setSettingAt(s, "navigation.order", order)).catch(() => {});
        },
      });
    } else if (!reorderable() && sortable) {
      sortable.destroy();
      sortable = undefined;
    }
  });
  onCleanup(() => sortable?.destroy());

  // On the narrow strip, the active link is scrolled into view after each navigation.
  createEffect(
    on(
      () => location.pathname,
      () =>
        requestAnimationFrame(() => {
          const active = list?.querySelector<HTMLElement>('[aria-current="page"]');
          if (list && list.scrollWidth > list.clientWidth)
            active?.scrollIntoView({ inline: "nearest", block: "nearest" });
        }),
    ),
  );

  const updateScrollMarks = () => {
    if (!list) return;
    list.toggleAttribute("data-scroll-start", list.scrollLeft > 0);
    list.toggleAttribute(
      "data-scroll-end",
      list.scrollLeft + list.clientWidth < list.scrollWidth - 1,
    );
  };
  onMount(() => {
    if (!list) return;
    const ro = new ResizeObserver(updateScrollMarks);
    ro.observe(list);
    const mo = new MutationObserver(updateScrollMarks);
    mo.observe(list, { childList: true });
    list.addEventListener("scroll", updateScrollMarks, { passive: true });
    onCleanup(() => (ro.disconnect(), mo.disconnect()));
  });

  return (
    <nav aria-label="Main">
      <ul ref={list} class="main-nav">
        <For each={apps()}>
          {(e) => (
            <li data-link={e.link} data-fixed={e.link === "/" ? "" : undefined}>
              <a
                href={e.link}
                class="nav-link"
                aria-current={isActive(e.link, location.pathname) ? "page" : undefined}
                title={e.label}
              >
                <NavIcon name={e.icon} />
                <span class="nav-label">{e.label}</span>
              </a>
            </li>
          )}
        </For>
      </ul>
    </nav>
  );
}

function AccountLinks(props: { inSheet?: boolean; onNavigate?: () => void }) {
  const account = useAccount();
  return (
    <>
      <A
        href="/account"
        class="nav-link"
        end
        aria-label={account() ? `Account (${account()!.email})` : "Account"}
        title={account()?.email}
        onClick={props.onNavigate}
      >
        <User size={18} aria-hidden="true" />
        <span class="nav-label">{props.inSheet && account() ? account()!.email : "Account"}</span>
      </A>
      <A href="/account/settings" class="nav-link" title="Settings" onClick={props.onNavigate}>
        <Settings size={18} aria-hidden="true" />
        <span class="nav-label">Settings</span>
      </A>
      <DocsLink
        label={props.inSheet ? "Docs for this page" : "Docs"}
        onNavigate={props.onNavigate}
      />
    </>
  );
}

/** The sidebar; on narrow screens a bottom bar with an "Account and more" sheet. */
export function Sidebar() {
  registerDocsCommands(useNavigate());
  const [collapsed, setCollapsed] = createSignal(false);
  let sheet: HTMLDialogElement | undefined;
  const closeSheet = () => sheet?.close();
  return (
    <aside class="sidebar" classList={{ collapsed: collapsed() }}>
      <div class="sidebar-top">
        <Logo />
        <button
          type="button"
          class="nav-button search-button"
          aria-keyshortcuts={(keyboardVersion(), commandAriaKeys("app.search.open"))}
          title={searchShortcut() ? `Search (${searchShortcut()})` : "Search"}
          onClick={openSearch}
        >
          <Search size={18} aria-hidden="true" />
          <span class="nav-label">Search</span>
          <Show when={searchShortcut()}>
            <kbd class="nav-label" aria-hidden="true">
              {searchShortcut()}
            </kbd>
          </Show>
        </button>
      </div>
      <MainNav />
      <div class="sidebar-bottom">
        <AccountLinks />
        <ThemeToggle />
        <button
          type="button"
          class="nav-button collapse-button"
          onClick={() => setCollapsed(!collapsed())}
          aria-label={collapsed() ? "Expand navigation" : "Collapse navigation"}
          title={collapsed() ? "Expand navigation" : "Collapse navigation"}
        >
          <Show when={collapsed()} fallback={<PanelLeftClose size={18} aria-hidden="true" />}>
            <PanelLeftOpen size={18} aria-hidden="true" />
          </Show>
          <span class="nav-label">{collapsed() ? "Expand navigation" : "Collapse navigation"}</span>
        </button>
      </div>
      <button type="button" class="nav-button more-button" onClick={() => sheet?.showModal()}>
        <Ellipsis size={18} aria-hidden="true" />
        <span>Account and more</span>
      </button>
      <dialog
        ref={sheet}
        class="sheet"
        aria-label="Account and more"
        onClick={(e) => {
          if (e.target === sheet) closeSheet();
        }}
      >
        <div class="sheet-body">
          <button type="button" class="nav-button" onClick={() => (closeSheet(), openSearch())}>
            <Search size={18} aria-hidden="true" />
            <span>Search</span>
          </button>
          <AccountLinks inSheet onNavigate={closeSheet} />
          <ThemeToggle showLabel />
          <button type="button" class="button" onClick={closeSheet}>
            Close
          </button>
        </div>
      </dialog>
    </aside>
  );
}
