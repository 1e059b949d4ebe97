import diff from "fast-diff";

/**
 * Three-way line merge of note bodies. Both sides' character diffs against the base are slid to
 * line boundaries, turned into the base lines they touch, and merged only when no run of touched
 * lines (or insertion boundary) is shared: changes on the same or adjacent lines collide.
 */

/** One replacement of `from..to` by `insert`. */
export interface TextChange {
  from: number;
  to: number;
  insert: string;
}

export type MergeResult =
  | {
      kind: "merged";
      text: string;
      /** The changes that turn mine into the result, in mine's offsets, in order. */
      changes: TextChange[];
    }
  | { kind: "deferred" };

type Op = [-1 | 0 | 1, string];

export function normaliseLineEnds(text: string): string {
  return text.replace(/\r\n?/g, "\n");
}

/** Distinct lines a line-level pass can name with one UTF-16 unit each (surrogates left out). */
const LINE_CODES = 0xffff - 0x800;

function lineCode(n: number): string {
  return String.fromCharCode(n < 0xd800 ? n : n + 0x800);
}

/**
 * The lines of both texts (each with its line break) as one character per distinct line, or
 * undefined when there are too many distinct lines to name.
 */
function linesAsCodes(a: string, b: string) {
  const ids = new Map<string, string>();
  const lines: string[] = [];
  const encode = (text: string): string | undefined => {
    let out = "";
    let start = 0;
    while (start < text.length) {
      const nl = text.indexOf("\n", start);
      const end = nl < 0 ? text.length : nl + 1;
      const line = text.slice(start, end);
      let id = ids.get(line);
      if (id === undefined) {
        if (lines.length >= LINE_CODES) return undefined;
        id = lineCode(lines.length);
        ids.set(line, id);
        lines.push(line);
      }
      out += id;
      start = end;
    }
    return out;
  };
  const codesA = encode(a);
  const codesB = codesA === undefined ? undefined : encode(b);
  if (codesA === undefined || codesB === undefined) return undefined;
  const decode = (codes: string) => {
    let text = "";
    for (const c of codes) {
      const n = c.charCodeAt(0);
      text += lines[n < 0xd800 ? n : n - 0x800];
    }
    return text;
  };
  return { codesA, codesB, decode };
}

/**
 * A character diff computed lines first: whole lines are diffed as units, then each run of
 * replaced lines by character. On a large note with scattered edits this does a small fraction
 * of the work of one character diff over the whole text, and gives a diff of the same shape.
 */
export function charDiff(from: string, to: string): Op[] {
  const coded = linesAsCodes(from, to);
  if (!coded) return diff(from, to, undefined, false) as Op[];
  const out: Op[] = [];
  let deleted = "";
  let inserted = "";
  const flush = () => {
    if (deleted && inserted) out.push(...(diff(deleted, inserted, undefined, false) as Op[]));
    else if (deleted) out.push([-1, deleted]);
    else if (inserted) out.push([1, inserted]);
    deleted = inserted = "";
  };
  for (const [kind, codes] of diff(coded.codesA, coded.codesB, undefined, false) as Op[]) {
    const text = coded.decode(codes);
    if (kind === 0) {
      flush();
      out.push([0, text]);
    } else if (kind === -1) deleted += text;
    else inserted += text;
  }
  flush();
  return tidy(out);
}

/** A character diff with every lone insertion or deletion between two equal runs slid to lines. */
export function lineAlignedDiff(from: string, to: string): Op[] {
  const ops = charDiff(from, to).map((o) => [o[0], o[1]] as Op);
  let basePos = 0;
  let newPos = 0;
  for (let i = 0; i < ops.length; i++) {
    const [kind, text] = ops[i];
    if (kind !== 0 && i > 0 && i + 1 < ops.length && ops[i - 1][0] === 0 && ops[i + 1][0] === 0) {
      const before = ops[i - 1][1];
      const after = ops[i + 1][1];
      // The run lives in the text that holds it: the base for a deletion, the new text otherwise.
      const full = kind === -1 ? from : to;
      const runStart = kind === -1 ? basePos : newPos;
      const slid = slide(full, runStart - before.length, before.length, text.length, after.length);
      const shift = slid - before.length;
      if (shift !== 0) {
        const windowStart = runStart - before.length;
        const all = full.slice(
          windowStart,
          windowStart + before.length + text.length + after.length,
        );
        ops[i - 1] = [0, all.slice(0, slid)];
        ops[i] = [kind, all.slice(slid, slid + text.length)];
        ops[i + 1] = [0, all.slice(slid + text.length)];
        basePos += shift;
        newPos += shift;
      }
    }
    const [k, t] = ops[i];
    if (k !== 1) basePos += t.length;
    if (k !== -1) newPos += t.length;
  }
  return tidy(ops);
}

/**
 * The best start (relative to `windowStart`) of a run of `len` characters that may move inside
 * the window `before + run + after`: one point for starting at a line start, one for ending just
 * after a line break; the leftmost best wins.
 */
function slide(
  full: string,
  windowStart: number,
  beforeLen: number,
  len: number,
  afterLen: number,
) {
  let left = beforeLen;
  while (left > 0 && full[windowStart + left - 1] === full[windowStart + left - 1 + len]) left--;
  let right = beforeLen;
  while (
    right < beforeLen + afterLen &&
    full[windowStart + right] === full[windowStart + right + len]
  )
    right++;
  let best = beforeLen;
  let bestScore = -1;
  for (let s = left; s <= right; s++) {
    const abs = windowStart + s;
    const score =
      (abs === 0 || full[abs - 1] === "\n" ? 1 : 0) + (full[abs + len - 1] === "\n" ? 1 : 0);
    if (score > bestScore) {
      bestScore = score;
      best = s;
    }
  }
  return best;
}

function tidy(ops: Op[]): Op[] {
  const out: Op[] = [];
  for (const op of ops) {
    if (op[1] === "") continue;
    const last = out.at(-1);
    if (last && last[0] === op[0]) last[1] += op[1];
    else out.push([op[0], op[1]]);
  }
  return out;
}

/** The edits of a diff as replacements of base ranges (a deletion next to an insertion is one). */
export function editsOf(ops: Op[]): TextChange[] {
  const edits: TextChange[] = [];
  let pos = 0;
  let current: TextChange | undefined;
  for (const [kind, text] of ops) {
    if (kind === 0) {
      if (current) edits.push(current);
      current = undefined;
      pos += text.length;
      continue;
    }
    current ??= { from: pos, to: pos, insert: "" };
    if (kind === -1) {
      pos += text.length;
      current.to = pos;
    } else current.insert += text;
  }
  if (current) edits.push(current);
  return edits;
}

/** Line lookups in the base text. */
class Lines {
  private starts: number[] = [0];
  constructor(text: string) {
    for (let i = 0; i < text.length; i++) if (text[i] === "\n") this.starts.push(i + 1);
  }
  lineOf(pos: number): number {
    let lo = 0;
    let hi = this.starts.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (this.starts[mid] <= pos) lo = mid;
      else hi = mid - 1;
    }
    return lo;
  }
  isLineStart(pos: number): boolean {
    return this.starts[this.lineOf(pos)] === pos;
  }
}

interface Touches {
  lines: Set<number>;
  /** Insertions of whole lines before base line N. */
  boundaries: Set<number>;
}

function touchesOf(edits: TextChange[], lines: Lines): Touches {
  const t: Touches = { lines: new Set(), boundaries: new Set() };
  for (const e of edits) {
    if (e.from === e.to) {
      if (lines.isLineStart(e.from) && e.insert.endsWith("\n"))
        t.boundaries.add(lines.lineOf(e.from));
      else t.lines.add(lines.lineOf(e.from));
      continue;
    }
    const first = lines.lineOf(e.from);
    const last = lines.lineOf(e.to - 1);
    for (let l = first; l <= last; l++) t.lines.add(l);
    const cleanEnd = lines.isLineStart(e.to) && (e.insert === "" || e.insert.endsWith("\n"));
    if (!cleanEnd) t.lines.add(lines.lineOf(e.to));
  }
  return t;
}

/** Whether two sides' touched lines share a run of consecutive touched lines or a gap. */
export function collide(a: Touches, b: Touches): boolean {
  const all = [...new Set([...a.lines, ...b.lines])].sort((x, y) => x - y);
  const runOf = new Map<number, number>();
  for (let i = 0; i < all.length; i++) {
    const first = i > 0 && all[i - 1] === all[i] - 1 ? runOf.get(all[i - 1])! : all[i];
    runOf.set(all[i], first);
  }
  const groups = (t: Touches) => {
    const g = new Set<string>();
    for (const l of t.lines) g.add(`run:${runOf.get(l)}`);
    for (const l of t.boundaries) {
      if (runOf.has(l - 1)) g.add(`run:${runOf.get(l - 1)}`);
      else if (runOf.has(l)) g.add(`run:${runOf.get(l)}`);
      else g.add(`gap:${l}`);
    }
    return g;
  };
  const ga = groups(a);
  for (const g of groups(b)) if (ga.has(g)) return true;
  return false;
}

function apply(text: string, changes: TextChange[]): string {
  let out = "";
  let pos = 0;
  for (const c of changes) {
    out += text.slice(pos, c.from) + c.insert;
    pos = c.to;
  }
  return out + text.slice(pos);
}

/** merge(base, theirs, mine): mine with theirs' changes, unless the two sides collide. */
export function mergeText(base: string, theirs: string, mine: string): MergeResult {
  base = normaliseLineEnds(base);
  theirs = normaliseLineEnds(theirs);
  mine = normaliseLineEnds(mine);
  if (theirs === mine || theirs === base) return { kind: "merged", text: mine, changes: [] };
  if (mine === base) {
    const changes = editsOf(lineAlignedDiff(base, theirs));
    return { kind: "merged", text: theirs, changes };
  }
  const lines = new Lines(base);
  const theirEdits = editsOf(lineAlignedDiff(base, theirs));
  const myEdits = editsOf(lineAlignedDiff(base, mine));
  if (collide(touchesOf(theirEdits, lines), touchesOf(myEdits, lines))) return { kind: "deferred" };

  // Map theirs' edits into mine's offsets: every edit of mine that starts before one of theirs
  // lies wholly before it, since the two never share a line.
  const changes: TextChange[] = [];
  let shift = 0;
  let m = 0;
  for (const e of theirEdits) {
    while (m < myEdits.length && myEdits[m].from <= e.from && myEdits[m].to <= e.from) {
      shift += myEdits[m].insert.length - (myEdits[m].to - myEdits[m].from);
      m++;
    }
    changes.push({ from: e.from + shift, to: e.to + shift, insert: e.insert });
  }
  return { kind: "merged", text: apply(mine, changes), changes };
}
