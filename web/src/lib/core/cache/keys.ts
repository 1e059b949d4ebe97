/**
 * A cache entry's identity: the query key followed by the JSON of its arguments, with the
 * members of plain objects sorted by name. This is the same identity the router's query cache
 * uses, so revalidating by prefix reaches exactly these entries.
 */
export function hashArgs(args: readonly unknown[]): string {
  return JSON.stringify(args, (_k, val) =>
    isPlainObject(val)
      ? Object.keys(val)
          .sort()
          .reduce<Record<string, unknown>>((out, k) => {
            out[k] = (val as Record<string, unknown>)[k];
            return out;
          }, {})
      : val,
  );
}

function isPlainObject(value: unknown): value is object {
  if (value === null || typeof value !== "object") return false;
  const proto = Object.getPrototypeOf(value);
  return proto === null || proto === Object.prototype;
}

export function identityOf(key: string, args: readonly unknown[]): string {
  return key + hashArgs(args);
}

/** Whether an entry is covered by an invalidation list of key prefixes ("*" covers all). */
export function isCovered(identity: string, prefixes: readonly string[]): boolean {
  return prefixes.some((p) => p === "*" || identity.startsWith(p));
}
