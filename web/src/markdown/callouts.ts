export const CALLOUT_TYPES = [
  "note",
  "abstract",
  "info",
  "todo",
  "tip",
  "success",
  "question",
  "warning",
  "failure",
  "danger",
  "bug",
  "example",
  "quote",
] as const;
export type CalloutType = (typeof CALLOUT_TYPES)[number];

const ALIASES: Readonly<Record<string, CalloutType>> = {
  summary: "abstract",
  tldr: "abstract",
  hint: "tip",
  important: "tip",
  check: "success",
  done: "success",
  help: "question",
  faq: "question",
  caution: "warning",
  attention: "warning",
  fail: "failure",
  missing: "failure",
  error: "danger",
  cite: "quote",
};

/** The type a written callout name stands for; unknown names are notes. */
export function calloutType(name: string): CalloutType {
  const n = name.toLowerCase();
  if ((CALLOUT_TYPES as readonly string[]).includes(n)) return n as CalloutType;
  return ALIASES[n] ?? "note";
}

export interface CalloutHeader {
  type: CalloutType;
  /** `+` open, `-` closed; undefined when it does not fold. */
  fold?: "open" | "closed";
  /** The written title, or the type with a capital first letter. */
  title: string;
  /** Whether the title was written. */
  titled: boolean;
  /** Length of the marker `[!type]` with its fold sign and the white space after it. */
  markerLength: number;
}

export const CALLOUT_MARKER = /^\[!([A-Za-z0-9_-]{1,40})\]([+-])?(?=[ \t]|$)[ \t]*/;

/** The callout a quote's first line (without its `>`) starts, if any. */
export function calloutHeader(firstLine: string): CalloutHeader | undefined {
  const m = CALLOUT_MARKER.exec(firstLine);
  if (!m) return undefined;
  const type = calloutType(m[1]);
  const written = firstLine.slice(m[0].length).trim();
  return {
    type,
    fold: m[2] === "+" ? "open" : m[2] === "-" ? "closed" : undefined,
    title: written || type[0].toUpperCase() + type.slice(1),
    titled: written !== "",
    markerLength: m[0].length,
  };
}
