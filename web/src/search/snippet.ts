/** A run of snippet text, marked when the service matched it. */
export interface SnippetPart {
  text: string;
  marked: boolean;
}

const OPEN = "\u0001";
const CLOSE = "\u0002";

/**
 * Splits a snippet at its markers: U+0001 opens a matched run and U+0002 closes it. An opener
 * that is never closed marks to the end; a closer with no opener is dropped; a second opener
 * inside a run is dropped. Empty runs are left out, so a snippet of markers alone has no parts.
 */
export function snippetParts(snippet: string): SnippetPart[] {
  const parts: SnippetPart[] = [];
  let marked = false;
  let text = "";
  const flush = () => {
    if (text) parts.push({ text, marked });
    text = "";
  };
  for (const ch of snippet) {
    if (ch === OPEN) {
      if (!marked) (flush(), (marked = true));
    } else if (ch === CLOSE) {
      if (marked) (flush(), (marked = false));
    } else text += ch;
  }
  flush();
  return parts;
}

/** Whether a snippet has anything to show once its markers are gone. */
export function hasSnippetText(snippet: string | undefined): boolean {
  return !!snippet && snippetParts(snippet).some((p) => p.text.trim() !== "");
}
