/**
 * The light renderer for text still being written: each line becomes one block, cut into
 * chunks at white space, so a growing reply shows in steady pieces without re-rendering
 * markdown on every delta. The full markdown renderer takes over once the text is complete.
 */

export type LineBlock =
  | { kind: "heading"; level: number; chunks: string[] }
  | { kind: "rule" }
  | { kind: "bullet"; depth: number; chunks: string[] }
  | { kind: "number"; marker: string; chunks: string[] }
  | { kind: "quote"; chunks: string[] }
  | { kind: "paragraph"; chunks: string[] }
  | { kind: "code"; language: string; text: string }
  | { kind: "gap" };

const SENTENCE_END = /[.!?…][)\]}"'”’*_]*$/;
export const CHUNK_MIN = 72;
export const CHUNK_MAX = 220;

/**
 * Cuts a line at white space: a chunk ends once it is at least 72 characters long and ends a
 * sentence, or once it reaches 220 characters; the rest of the line is the last chunk. The
 * chunks joined give the line back.
 */
export function chunkLine(line: string): string[] {
  const out: string[] = [];
  let current = "";
  for (const piece of line.match(/\s*\S+/g) ?? []) {
    current += piece;
    const long = current.length >= CHUNK_MIN && SENTENCE_END.test(current);
    if (long || current.length >= CHUNK_MAX) {
      out.push(current);
      current = "";
    }
  }
  const tail = current + (line.match(/\s*$/)?.[0] ?? "");
  if (tail.trim() !== "" || (out.length === 0 && line !== "")) out.push(tail);
  else if (tail && out.length) out[out.length - 1] += tail;
  return out.map((c, i) => (i === 0 ? c.trimStart() : c));
}

const FENCE = /^\s*```\s*([\w+#.-]*)\s*$/;

function lineBlock(line: string, chunks: (text: string) => string[]): LineBlock {
  let m: RegExpMatchArray | null;
  if ((m = line.match(/^(#{1,6})\s+(.*)$/)))
    return { kind: "heading", level: m[1]!.length, chunks: chunks(m[2]!) };
  if (/^\s*([-*_])(\s*\1){2,}\s*$/.test(line)) return { kind: "rule" };
  if ((m = line.match(/^( *)[-*+]\s+(.*)$/)))
    return { kind: "bullet", depth: Math.floor(m[1]!.length / 2), chunks: chunks(m[2]!) };
  if ((m = line.match(/^\s*(\d{1,3}[.)])\s+(.*)$/)))
    return { kind: "number", marker: m[1]!, chunks: chunks(m[2]!) };
  if ((m = line.match(/^\s*>\s?(.*)$/))) return { kind: "quote", chunks: chunks(m[1]!) };
  return { kind: "paragraph", chunks: chunks(line.trim()) };
}

/**
 * The blocks of `text`. While `streaming`, the unfinished last line shows only the chunks
 * that can no longer change (all but its last), unless it is inside a code block, which shows
 * as written.
 */
export function lineBlocks(text: string, streaming: boolean): LineBlock[] {
  const lines = text.split("\n");
  const out: LineBlock[] = [];
  let code: { language: string; lines: string[] } | undefined;
  lines.forEach((line, i) => {
    const last = streaming && i === lines.length - 1;
    const fence = line.match(FENCE);
    if (code) {
      if (fence && !fence[1]) {
        out.push({ kind: "code", language: code.language, text: code.lines.join("\n") });
        code = undefined;
      } else code.lines.push(line);
      return;
    }
    if (fence && !last) {
      code = { language: fence[1] ?? "", lines: [] };
      return;
    }
    if (line.trim() === "") {
      if (out.length && out.at(-1)!.kind !== "gap") out.push({ kind: "gap" });
      return;
    }
    const cut = last ? (t: string) => chunkLine(t).slice(0, -1) : chunkLine;
    const block = lineBlock(line, cut);
    if (last && block.kind !== "rule" && "chunks" in block && block.chunks.length === 0) return;
    if (last && block.kind === "rule") return;
    out.push(block);
  });
  if (code) out.push({ kind: "code", language: code.language, text: code.lines.join("\n") });
  while (out.at(-1)?.kind === "gap") out.pop();
  return out;
}
