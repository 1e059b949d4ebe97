import { answeringScopes, type Registry } from "./registry";

/** The smallest view of a DOM node that walking outwards from focus needs. */
export interface ScopeNode {
  parentElement: ScopeNode | null;
  setAttribute?(name: string, value: string): void;
  removeAttribute?(name: string): void;
}

/** One active scope: a module while its page is shown, a region element, a layer, or the app. */
export interface ScopeInstance {
  scope: string;
  /** The scope ids whose commands answer here: the scope and its parents (not past a barrier). */
  answers: string[];
  context: () => unknown;
  readOnly: boolean;
  element?: ScopeNode;
}

export interface RegionOptions {
  /** Stands for the focus while nothing (or the body or main region) is focused. */
  primary?: boolean;
  readOnly?: boolean;
}

export interface ScopeState {
  activateModule(
    scope: string,
    context?: () => unknown,
    options?: { readOnly?: boolean },
  ): () => void;
  enterRegion(
    element: ScopeNode,
    scope: string,
    context?: () => unknown,
    options?: RegionOptions,
  ): () => void;
  pushLayer(root: ScopeNode, scope: string, context?: () => unknown): () => void;
  /**
   * The scope chain for the focused element: regions from it outwards (stopping after a
   * barrier), then the active modules and the app, the most recently activated first. Inside
   * an open layer only the layer's regions and the layer itself answer.
   */
  chain(focused: ScopeNode | null | undefined): ScopeInstance[];
  /** Whether a scope currently has an instance anywhere. */
  isActive(scope: string): boolean;
}

/** True for nodes that mean "nothing in particular is focused". */
export type IsIdleFocus = (node: ScopeNode | null | undefined) => boolean;

export function createScopeState(
  registry: Pick<Registry, "scope">,
  isIdleFocus: IsIdleFocus = (n) => !n,
): ScopeState {
  let order = 0;
  const app: ScopeInstance = {
    scope: "app",
    answers: ["app"],
    context: () => ({}),
    readOnly: false,
  };
  const modules: { instance: ScopeInstance; at: number }[] = [];
  const regions = new Map<ScopeNode, ScopeInstance>();
  const primaries: ScopeInstance[] = [];
  const layers: { root: ScopeNode; instance: ScopeInstance }[] = [];

  const make = (scope: string, context?: () => unknown, readOnly = false, element?: ScopeNode) => ({
    scope,
    answers: answeringScopes(registry, scope),
    context: context ?? (() => ({})),
    readOnly,
    element,
  });

  const regionsFrom = (
    start: ScopeNode | null | undefined,
    stopAt?: ScopeNode,
  ): ScopeInstance[] | undefined => {
    const out: ScopeInstance[] = [];
    for (let n = start ?? null; n; n = n.parentElement) {
      const r = regions.get(n);
      if (r) {
        out.push(r);
        if (registry.scope(r.scope)?.barrier) return out;
      }
      if (n === stopAt) return out;
    }
    return stopAt ? undefined : out;
  };

  return {
    activateModule(scope, context, options) {
      const entry = { instance: make(scope, context, options?.readOnly ?? false), at: ++order };
      modules.push(entry);
      return () => {
        const i = modules.indexOf(entry);
        if (i >= 0) modules.splice(i, 1);
      };
    },
    enterRegion(element, scope, context, options) {
      const instance = make(scope, context, options?.readOnly ?? false, element);
      regions.set(element, instance);
      if (options?.primary) primaries.push(instance);
      element.setAttribute?.("data-command-region", scope);
      if (registry.scope(scope)?.text) element.setAttribute?.("data-command-text", "");
      return () => {
        if (regions.get(element) !== instance) return;
        regions.delete(element);
        const i = primaries.indexOf(instance);
        if (i >= 0) primaries.splice(i, 1);
        element.removeAttribute?.("data-command-region");
        element.removeAttribute?.("data-command-text");
      };
    },
    pushLayer(root, scope, context) {
      const entry = { root, instance: make(scope, context, false, root) };
      layers.push(entry);
      return () => {
        const i = layers.indexOf(entry);
        if (i >= 0) layers.splice(i, 1);
      };
    },
    chain(focused) {
      for (let i = layers.length - 1; i >= 0; i--) {
        const layer = layers[i];
        const inside = regionsFrom(focused, layer.root);
        if (inside) return [...inside, layer.instance];
      }
      const start = isIdleFocus(focused) ? (primaries.at(-1)?.element ?? focused) : focused;
      const byRecency = [...modules].sort((a, b) => b.at - a.at).map((m) => m.instance);
      return [...(regionsFrom(start) ?? []), ...byRecency, app];
    },
    isActive(scope) {
      return (
        scope === "app" ||
        modules.some((m) => m.instance.scope === scope) ||
        [...regions.values()].some((r) => r.scope === scope) ||
        layers.some((l) => l.instance.scope === scope)
      );
    },
  };
}
