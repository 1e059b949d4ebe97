import { createSignal, onCleanup, type Accessor } from "solid-js";
import { readJson, writeJson } from "./storage";

/**
 * A setting a page keeps in local storage: a JSON value that follows changes made in other
 * tabs, falling back to the default when the key is removed or unreadable. The key must be in
 * the registry of storage.ts.
 */
export function persisted<T>(key: string, fallback: T): [Accessor<T>, (value: T) => void] {
  const [value, setValue] = createSignal<T>(readJson(key, fallback));
  const onStorage = (e: StorageEvent) => {
    if (e.key === key || e.key === null) setValue(() => readJson(key, fallback));
  };
  window.addEventListener("storage", onStorage);
  onCleanup(() => window.removeEventListener("storage", onStorage));
  return [
    value,
    (next: T) => {
      setValue(() => next);
      writeJson(key, next);
    },
  ];
}
