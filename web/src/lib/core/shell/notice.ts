import { createSignal } from "solid-js";

/** The one persistent app notice at the top ("App updates"); a new one replaces the old. */
export interface AppNotice {
  text: string;
  actionLabel: string;
  action: () => void | Promise<void>;
}

const [notice, setNotice] = createSignal<AppNotice | undefined>(undefined);

export const appNotice = notice;

export function showAppNotice(n: AppNotice): void {
  setNotice(n);
}

export function clearAppNotice(): void {
  setNotice(undefined);
}
