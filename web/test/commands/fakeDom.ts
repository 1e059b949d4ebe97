/** Minimal stand-ins for focused elements: a tag, attributes and a parent. */
export interface FakeElement {
  tagName: string;
  parentElement: FakeElement | null;
  attrs: Map<string, string>;
  getAttribute(name: string): string | null;
  hasAttribute(name: string): boolean;
  setAttribute(name: string, value: string): void;
  removeAttribute(name: string): void;
}

export function el(
  tagName: string,
  attrs: Record<string, string> = {},
  parent: FakeElement | null = null,
): FakeElement {
  const map = new Map(Object.entries(attrs));
  return {
    tagName: tagName.toUpperCase(),
    parentElement: parent,
    attrs: map,
    getAttribute: (n) => map.get(n) ?? null,
    hasAttribute: (n) => map.has(n),
    setAttribute: (n, v) => void map.set(n, v),
    removeAttribute: (n) => void map.delete(n),
  };
}

export interface FakeKey {
  key: string;
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  repeat?: boolean;
  isComposing?: boolean;
}

/** A key event from a short description: key("?", { shift: true, code: "Slash" }). */
export function key(
  k: string,
  o: {
    code?: string;
    ctrl?: boolean;
    meta?: boolean;
    alt?: boolean;
    shift?: boolean;
    repeat?: boolean;
    composing?: boolean;
  } = {},
): FakeKey {
  return {
    key: k,
    code:
      o.code ??
      (/^[a-z]$/i.test(k) ? `Key${k.toUpperCase()}` : /^[0-9]$/.test(k) ? `Digit${k}` : undefined),
    ctrlKey: o.ctrl ?? false,
    metaKey: o.meta ?? false,
    altKey: o.alt ?? false,
    shiftKey: o.shift ?? false,
    repeat: o.repeat ?? false,
    isComposing: o.composing ?? false,
  };
}
