import { For, Show, createEffect, createSignal, onCleanup, onMount } from "solid-js";
import { allToasts, closeToast, type Toast, type ToastRegion } from "../lib/core/shell/toasts";

const regionLabels: Record<ToastRegion, string> = {
  notifications: "Notifications",
  refresh: "Refresh problems",
  undo: "Undo",
};

/** Where focus was when F8 moved it into a region, to give it back when the toast closes. */
let focusBefore: HTMLElement | null = null;

function ToastItem(props: { toast: Toast; paused: () => boolean }) {
  let left = props.toast.durationMs;
  let started = Date.now();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const close = () => closeToast(props.toast.id);
  const stop = () => {
    if (timer === undefined) return;
    clearTimeout(timer);
    timer = undefined;
    left -= Date.now() - started;
  };
  const start = () => {
    if (timer !== undefined) return;
    started = Date.now();
    timer = setTimeout(close, Math.max(0, left));
  };
  createEffect(() => (props.paused() ? stop() : start()));
  onCleanup(() => {
    stop();
    const el = document.activeElement;
    if (focusBefore && el && el.closest(".toast-region")) focusBefore.focus();
  });
  const t = props.toast;
  return (
    <div
      class="toast"
      tabindex="-1"
      onKeyDown={(e) => {
        if (e.key === "Escape") close();
      }}
    >
      <span class="toast-text">{t.text}</span>
      <Show when={t.undo}>
        <button type="button" class="button small" onClick={() => (close(), t.undo!())}>
          Undo
        </button>
      </Show>
      <Show when={t.retry}>
        <button type="button" class="button small" onClick={() => (close(), t.retry!())}>
          Retry
        </button>
      </Show>
      <Show when={t.action}>
        <button type="button" class="button small" onClick={() => (close(), t.action!.run())}>
          {t.action!.label}
        </button>
      </Show>
      <Show when={t.link}>
        <a class="button small" href={t.link!.href} onClick={close}>
          {t.link!.label}
        </a>
      </Show>
      <button type="button" class="icon-button small" aria-label="Dismiss" onClick={close}>
        ×
      </button>
    </div>
  );
}

/** The toast regions; F8 moves focus into the newest region that holds a toast. */
export function ToastRegions(props: { regions?: ToastRegion[] }) {
  const regions = () => props.regions ?? (["notifications", "refresh", "undo"] as ToastRegion[]);
  onMount(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "F8") return;
      const newest = allToasts().at(-1);
      if (!newest) return;
      const region = document.querySelector<HTMLElement>(
        `.toast-region[data-region="${newest.region}"]`,
      );
      const toast = region?.querySelector<HTMLElement>(".toast:last-child");
      if (!toast) return;
      e.preventDefault();
      if (!toast.contains(document.activeElement))
        focusBefore = document.activeElement as HTMLElement | null;
      toast.focus();
    };
    window.addEventListener("keydown", onKey);
    onCleanup(() => window.removeEventListener("keydown", onKey));
  });
  return (
    <div class="toasts">
      <For each={regions()}>{(r) => <PausableRegion region={r} />}</For>
    </div>
  );
}

function PausableRegion(props: { region: ToastRegion }) {
  const [hovered, setHovered] = createSignal(false);
  const [focused, setFocused] = createSignal(false);
  const [hidden, setHidden] = createSignal(document.visibilityState === "hidden");
  const onVis = () => setHidden(document.visibilityState === "hidden");
  document.addEventListener("visibilitychange", onVis);
  onCleanup(() => document.removeEventListener("visibilitychange", onVis));
  const paused = () => hovered() || focused() || hidden();
  const items = () => allToasts().filter((t) => t.region === props.region);
  return (
    <section
      class={`toast-region toast-region-${props.region}`}
      aria-label={regionLabels[props.region]}
      data-region={props.region}
      onPointerEnter={() => setHovered(true)}
      onPointerLeave={() => setHovered(false)}
      onFocusIn={() => setFocused(true)}
      onFocusOut={(e) => {
        if (!(e.currentTarget as HTMLElement).contains(e.relatedTarget as Node)) setFocused(false);
      }}
    >
      <For each={items()}>{(t) => <ToastItem toast={t} paused={paused} />}</For>
    </section>
  );
}
