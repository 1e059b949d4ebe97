import { onCleanup, onMount } from "solid-js";
import type { RegionOptions } from "./activeScopes";
import { activateModule, enterRegion } from "./keyboard";

/**
 * Solid helpers for areas. A page calls `useCommandModule("notes", () => ctx)` to make its
 * module's commands answer while it is shown; a component marks its element as a region with
 * `<div ref={useCommandRegion("files.list", () => ctx)}>`.
 */
export function useCommandModule(
  scope: string,
  context?: () => unknown,
  options?: { readOnly?: boolean },
): void {
  onMount(() => onCleanup(activateModule(scope, context, options)));
}

export function useCommandRegion(
  scope: string,
  context?: () => unknown,
  options?: RegionOptions,
): (element: Element) => void {
  return (element) => {
    onMount(() => onCleanup(enterRegion(element, scope, context, options)));
  };
}
