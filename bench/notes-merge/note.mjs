// A generated 20,000-line study note and two edited copies of it, from a seeded generator so
// every run merges the same texts.

/** Mulberry32: small, fast and good enough to scatter edits. */
export function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const WORDS =
  "cell membrane protein enzyme energy gradient transport osmosis diffusion channel pump signal receptor ligand binding site structure function pathway glucose oxygen carbon water light reaction rate temperature pressure volume mass force field charge current wave particle".split(
    " ",
  );

function sentence(rnd, n) {
  const w = [];
  for (let i = 0; i < n; i++) w.push(WORDS[Math.floor(rnd() * WORDS.length)]);
  w[0] = w[0][0].toUpperCase() + w[0].slice(1);
  return w.join(" ") + ".";
}

/** Markdown as people write it: headings, paragraphs, lists, blank lines, now and then code. */
export function baseNote(lines, rnd) {
  const out = [];
  let section = 0;
  while (out.length < lines) {
    const r = rnd();
    if (r < 0.04) {
      out.push(`## Section ${++section}: ${sentence(rnd, 3).slice(0, -1)}`, "");
    } else if (r < 0.3) {
      const items = 2 + Math.floor(rnd() * 4);
      for (let i = 0; i < items; i++)
        out.push(`- ${sentence(rnd, 4 + Math.floor(rnd() * 6))}`);
      out.push("");
    } else if (r < 0.33) {
      out.push("```", `rate = k * conc(${section})`, "```", "");
    } else {
      out.push(sentence(rnd, 8 + Math.floor(rnd() * 14)), "");
    }
  }
  return out.slice(0, lines);
}

/**
 * One side's edits: `count` places chosen away from `avoid` (base line numbers), each a changed
 * line, a changed pair of neighbouring lines, an insertion of one to three lines or a deletion
 * of one or two lines. Returns the edits keyed by base line.
 */
export function planEdits(lines, count, rnd, avoid, tag) {
  const edits = new Map();
  const taken = new Set(avoid);
  let guard = 0;
  while (edits.size < count && guard++ < count * 100) {
    const at = 1 + Math.floor(rnd() * (lines - 4));
    let free = true;
    for (let d = -2; d <= 3; d++) if (taken.has(at + d)) free = false;
    if (!free) continue;
    const r = rnd();
    const kind =
      r < 0.45
        ? "change"
        : r < 0.6
          ? "change-two"
          : r < 0.8
            ? "insert"
            : "delete";
    const span =
      kind === "change-two"
        ? 2
        : kind === "delete"
          ? 1 + Math.floor(rnd() * 2)
          : 1;
    const extra = kind === "insert" ? 1 + Math.floor(rnd() * 3) : 0;
    edits.set(at, { kind, span, extra, words: [tag, Math.floor(rnd() * 1e6)] });
    for (let i = 0; i < span; i++) taken.add(at + i);
  }
  return edits;
}

/** The base lines with the edits applied. */
export function applyEdits(base, edits) {
  const out = [];
  for (let i = 0; i < base.length; i++) {
    const e = edits.get(i);
    if (!e) {
      out.push(base[i]);
      continue;
    }
    const [tag, n] = e.words;
    if (e.kind === "insert") {
      for (let k = 0; k < e.extra; k++)
        out.push(`- added by ${tag} (${n}-${k})`);
      out.push(base[i]);
    } else if (e.kind === "delete") {
      i += e.span - 1;
    } else {
      for (let k = 0; k < e.span; k++)
        out.push(`${base[i + k]} (edited by ${tag} ${n})`);
      i += e.span - 1;
    }
  }
  return out;
}

/**
 * The three texts. `clashes` pairs of edits land on neighbouring lines (one side each), and
 * `same` edits are made identically on both sides.
 */
export function mergeCase({
  lines = 20000,
  perSide = 250,
  clashes = 0,
  same = 0,
  seed = 7,
}) {
  const rnd = random(seed);
  const base = baseNote(lines, rnd);
  const theirs = planEdits(lines, perSide, rnd, [], "theirs");
  const mine = planEdits(
    lines,
    perSide,
    rnd,
    [...theirs.keys()].flatMap(spread),
    "mine",
  );
  const shared = planEdits(
    lines,
    clashes + same,
    rnd,
    [...theirs.keys(), ...mine.keys()].flatMap(spread),
    "both",
  );
  let i = 0;
  for (const [at, e] of shared) {
    if (i < clashes) {
      theirs.set(at, { ...e, kind: "change", span: 1, words: ["theirs", i] });
      mine.set(at + 1, { ...e, kind: "change", span: 1, words: ["mine", i] });
    } else {
      theirs.set(at, { ...e, kind: "change", span: 1, words: ["both", i] });
      mine.set(at, { ...e, kind: "change", span: 1, words: ["both", i] });
    }
    i++;
  }
  const text = (l) => l.join("\n") + "\n";
  return {
    base: text(base),
    theirs: text(applyEdits(base, theirs)),
    mine: text(applyEdits(base, mine)),
    edits: { theirs: theirs.size, mine: mine.size },
  };
}

function spread(at) {
  return [at - 1, at, at + 1, at + 2];
}
