import { EditorState, StateField, type Extension, type Transaction } from "@codemirror/state";

/**
 * Closing marks that bracket pairing inserted for markdown emphasis and code (`*`, `_`, `~`,
 * a backtick) stay only while they can still be a pair. The closer is taken out again, in the
 * same step as the keystroke that shows it is none:
 * - white space typed right after a lone `*` or `_` (`2 * 3`, a `* ` list item);
 * - Enter while the cursor sits between the mark and its closer (a fence typed by hand, a
 *   line ended inside `*…`), so that a closer is never carried onto the next line.
 * A pair is followed while the cursor stays between its two marks; leaving it confirms it.
 */

export const PAIRED_MARKS = "*_~`";
const SPACE_ENDS_PAIR = "*_";

interface PendingPair {
  open: number;
  close: number;
  mark: string;
}

function stillPaired(state: EditorState, p: PendingPair): boolean {
  const head = state.selection.main.head;
  return (
    p.close > p.open &&
    head > p.open &&
    head <= p.close &&
    state.sliceDoc(p.open, p.open + 1) === p.mark &&
    state.sliceDoc(p.close, p.close + 1) === p.mark
  );
}

/** The pair a keystroke just inserted: the same mark twice with the cursor between. */
function insertedPair(tr: Transaction): PendingPair | undefined {
  if (!tr.isUserEvent("input.type") || !tr.docChanged) return undefined;
  let found: PendingPair | undefined;
  let count = 0;
  tr.changes.iterChanges((fromA, toA, fromB, _toB, text) => {
    count++;
    const s = text.toString();
    if (fromA === toA && s.length === 2 && s[0] === s[1] && PAIRED_MARKS.includes(s[0]))
      found = { open: fromB, close: fromB + 1, mark: s[0] };
  });
  if (count !== 1 || !found) return undefined;
  const sel = tr.state.selection.main;
  return sel.empty && sel.head === found.close ? found : undefined;
}

const pendingPairs = StateField.define<readonly PendingPair[]>({
  create: () => [],
  update(pairs, tr) {
    let next = pairs;
    if (tr.docChanged)
      next = pairs.map((p) => ({
        mark: p.mark,
        open: tr.changes.mapPos(p.open, 1),
        close: tr.changes.mapPos(p.close, 1),
      }));
    const added = insertedPair(tr);
    if (added) next = [...next, added];
    if (next.length === 0) return next;
    const kept = next.filter((p) => stillPaired(tr.state, p));
    return kept.length === pairs.length && kept.every((p, i) => p === pairs[i]) ? pairs : kept;
  },
});

/** One text insertion typed by the user, if the transaction is exactly that. */
function typedInsertion(tr: Transaction): { at: number; text: string } | undefined {
  if (!tr.docChanged || !tr.isUserEvent("input")) return undefined;
  let found: { at: number; text: string } | undefined;
  let count = 0;
  tr.changes.iterChanges((fromA, _toA, _fromB, _toB, text) => {
    count++;
    found = { at: fromA, text: text.toString() };
  });
  return count === 1 ? found : undefined;
}

/** Positions (in the transaction's start document) of closers the transaction shows are none. */
export function closersToDrop(tr: Transaction): number[] {
  const pairs = tr.startState.field(pendingPairs, false);
  if (!pairs || pairs.length === 0) return [];
  const typed = typedInsertion(tr);
  if (!typed) return [];
  const drop: number[] = [];
  const newline = typed.text.includes("\n");
  const space = /^[ \t]+$/.test(typed.text);
  for (const p of pairs) {
    if (newline && typed.at > p.open && typed.at <= p.close) drop.push(p.close);
    else if (
      space &&
      SPACE_ENDS_PAIR.includes(p.mark) &&
      p.close === p.open + 1 &&
      typed.at === p.close
    )
      drop.push(p.close);
  }
  return drop;
}

const dropStrayClosers = EditorState.transactionFilter.of((tr) => {
  const drop = closersToDrop(tr);
  if (drop.length === 0) return tr;
  const changes = drop.map((at) => {
    const from = tr.changes.mapPos(at, 1);
    return { from, to: from + 1 };
  });
  return [tr, { changes, sequential: true }];
});

/** Follows inserted pairs and removes the closers that turn out not to be pairs. */
export function markPairing(): Extension {
  return [pendingPairs, dropStrayClosers];
}
