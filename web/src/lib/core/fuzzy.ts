/**
 * Ranking for every "type a few letters to pick" list. Tolerates typos in longer words, prefers
 * whole-word and prefix matches, and keeps the caller's order among equals.
 */

export function tokenize(text: string): string[] {
  return text
    .normalize("NFD")
    .replace(/\p{M}+/gu, "")
    .toLowerCase()
    .split(/[^\p{L}\p{N}]+/u)
    .filter((t) => t !== "");
}

/** Edit distance with insertions, deletions, substitutions and adjacent swaps. */
export function editDistance(a: string, b: string): number {
  const A = [...a];
  const B = [...b];
  const d: number[][] = Array.from({ length: A.length + 1 }, (_, i) =>
    Array.from({ length: B.length + 1 }, (_, j) => (i === 0 ? j : j === 0 ? i : 0)),
  );
  for (let i = 1; i <= A.length; i++) {
    for (let j = 1; j <= B.length; j++) {
      const cost = A[i - 1] === B[j - 1] ? 0 : 1;
      d[i][j] = Math.min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost);
      if (i > 1 && j > 1 && A[i - 1] === B[j - 2] && A[i - 2] === B[j - 1])
        d[i][j] = Math.min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[A.length][B.length];
}

function typoAllowance(length: number): number {
  return length <= 3 ? 0 : length <= 5 ? 1 : 2;
}

/** The best score of one query token against a list of tokens. */
export function tokenScore(query: string, tokens: readonly string[]): number {
  const qLen = [...query].length;
  const allowance = typoAllowance(qLen);
  let best = 0;
  for (const token of tokens) {
    let score = 0;
    if (token === query) score = 100;
    else if (token.startsWith(query)) score = 90;
    else if (qLen >= 3 && token.includes(query)) score = 60;
    else if (allowance > 0) {
      const head = [...token].slice(0, qLen).join("");
      const distance = Math.min(editDistance(query, token), editDistance(query, head));
      if (distance <= allowance) score = 50 - 10 * distance;
    }
    if (score > best) best = score;
  }
  if (best < 55 && qLen >= 4 && tokens.join("").includes(query)) best = 55;
  return best;
}

export interface FuzzyTexts {
  primary: string;
  extra?: readonly string[];
}

/** The items that match the query, best first; an empty query keeps every item in order. */
export function fuzzyFilter<T>(
  items: readonly T[],
  query: string,
  texts: (item: T) => FuzzyTexts,
): T[] {
  const queryTokens = tokenize(query);
  if (queryTokens.length === 0) return items.slice();
  const scored: { item: T; score: number; index: number }[] = [];
  items.forEach((item, index) => {
    const t = texts(item);
    const primary = tokenize(t.primary);
    const extra = (t.extra ?? []).flatMap(tokenize);
    let sum = 0;
    for (const q of queryTokens) {
      const s = Math.max(tokenScore(q, primary), 0.6 * tokenScore(q, extra));
      if (s === 0) return;
      sum += s;
    }
    scored.push({ item, score: sum - 0.01 * t.primary.length, index });
  });
  scored.sort((a, b) => b.score - a.score || a.index - b.index);
  return scored.map((s) => s.item);
}
