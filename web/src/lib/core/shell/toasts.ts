import { createSignal } from "solid-js";
import { announce } from "./announce";

/** Toasts in the bottom corner, grouped in labelled regions. */
export type ToastRegion = "notifications" | "refresh" | "undo";

export interface Toast {
  id: number;
  region: ToastRegion;
  text: string;
  durationMs: number;
  undo?: () => void;
  retry?: () => void;
  action?: { label: string; run: () => void };
  link?: { label: string; href: string };
}

const [toasts, setToasts] = createSignal<Toast[]>([]);
let nextId = 1;

export const allToasts = toasts;

/** Shows a toast; `replace` closes the region's previous toast first. */
export function showToast(
  t: Omit<Toast, "id" | "durationMs"> & { durationMs?: number },
  replace = false,
): number {
  const toast: Toast = { durationMs: 6000, ...t, id: nextId++ };
  setToasts((list) => [...(replace ? list.filter((x) => x.region !== t.region) : list), toast]);
  announce(t.text);
  return toast.id;
}

export function closeToast(id: number): void {
  setToasts((list) => list.filter((t) => t.id !== id));
}

/** The one undo toast: showing one dismisses the previous; it lasts 10 seconds. */
export function showUndo(
  text: string,
  undo?: () => void,
  link?: { label: string; href: string },
): number {
  return showToast({ region: "undo", text, undo, link, durationMs: 10000 }, true);
}
