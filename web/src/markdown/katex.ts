/**
 * Typesetting TeX with KaTeX, loaded on first use. Errors are caught and turned into messages
 * for the "Math error: " chip: KaTeX's no-throw mode would instead colour the bad source red
 * inside the output, which hides the reason, so we run it throwing and catch.
 */

export const MAX_FORMULA = 10_000;
const CACHE_SIZE = 300;

export type Typeset = { ok: true; html: string } | { ok: false; message: string };

type Katex = typeof import("katex").default;

let loading: Promise<Katex> | undefined;

/** Loads KaTeX and, in a page, its style sheet, once. */
export function loadKatex(): Promise<Katex> {
  loading ??= (async () => {
    const mod = await import("katex");
    if (typeof document !== "undefined")
      await import("katex/dist/katex.min.css").catch(() => undefined);
    return mod.default;
  })();
  loading.catch(() => (loading = undefined));
  return loading;
}

const cache = new Map<string, Typeset>();

function remember(key: string, value: Typeset): Typeset {
  cache.delete(key);
  cache.set(key, value);
  if (cache.size > CACHE_SIZE) cache.delete(cache.keys().next().value!);
  return value;
}

/** The chip's message for what KaTeX threw. */
export function mathErrorMessage(error: unknown): string {
  const raw = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  const text = raw
    .replace(/^\s*(?:KaTeX parse error|ParseError)\s*:?\s*/i, "")
    .replace(/[\u0332\u0331\u0320]/g, "")
    .replace(/\s+/g, " ")
    .trim();
  if (text === "") return "The formula could not be displayed.";
  return [...text].slice(0, 200).join("");
}

export function formulaTooLargeMessage(): string {
  return (
    "The formula is too large to render (more than " +
    MAX_FORMULA.toLocaleString("en-US") +
    " characters)."
  );
}

/**
 * KaTeX output with trust off still comes from user TeX; anything that could act (a script,
 * a handler attribute, a link or a non-local address) means something slipped through, and
 * the formula is refused rather than shown.
 */
export function isInertMathHtml(html: string): boolean {
  return !/<\s*(script|iframe|object|embed|a|foreignobject|style|link)\b|\son[a-z]+\s*=|\s(href|src|xlink:href)\s*=|javascript:|url\(/i.test(
    html,
  );
}

const STRICT = (code: string) => (code === "htmlExtension" ? "error" : "ignore");

/** Typesets one formula with a ready KaTeX; cached by mode and source. */
export function typesetWith(katex: Katex, tex: string, display: boolean): Typeset {
  const key = (display ? "D" : "I") + tex;
  const hit = cache.get(key);
  if (hit) return remember(key, hit);
  if (tex.trim() === "") return remember(key, { ok: false, message: "The formula is empty." });
  if (tex.length > MAX_FORMULA)
    return remember(key, { ok: false, message: formulaTooLargeMessage() });
  let result: Typeset;
  try {
    const html = katex.renderToString(tex, {
      displayMode: display,
      throwOnError: true,
      trust: false,
      strict: STRICT,
      maxSize: 10,
      maxExpand: 200,
      output: "htmlAndMathml",
    });
    result = isInertMathHtml(html)
      ? { ok: true, html }
      : { ok: false, message: "The formula could not be displayed." };
  } catch (e) {
    result = { ok: false, message: mathErrorMessage(e) };
  }
  return remember(key, result);
}

export async function typeset(tex: string, display: boolean): Promise<Typeset> {
  let katex: Katex;
  try {
    katex = await loadKatex();
  } catch {
    return { ok: false, message: "Math rendering is unavailable." };
  }
  return typesetWith(katex, tex, display);
}
