/** A half-open character range [from, to) of a text. */
export interface Range {
  from: number;
  to: number;
}

/**
 * Sorted, non-overlapping ranges with a binary-search membership test. Every scanner that must
 * skip code or math takes one of these.
 */
export class RangeSet {
  readonly ranges: readonly Range[];
  constructor(ranges: Range[]) {
    const sorted = ranges.filter((r) => r.to > r.from).sort((a, b) => a.from - b.from);
    const merged: Range[] = [];
    for (const r of sorted) {
      const last = merged[merged.length - 1];
      if (last && r.from <= last.to) last.to = Math.max(last.to, r.to);
      else merged.push({ from: r.from, to: r.to });
    }
    this.ranges = merged;
  }

  static empty = new RangeSet([]);

  /** The range holding position `at`, if any. */
  find(at: number): Range | undefined {
    let lo = 0;
    let hi = this.ranges.length - 1;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      const r = this.ranges[mid];
      if (at < r.from) hi = mid - 1;
      else if (at >= r.to) lo = mid + 1;
      else return r;
    }
    return undefined;
  }

  has(at: number): boolean {
    return this.find(at) !== undefined;
  }

  /** The index of the first range ending after `at` (the count when none does). */
  firstEndingAfter(at: number): number {
    let lo = 0;
    let hi = this.ranges.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.ranges[mid].to > at) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  }

  /** True when any position of [from, to) is covered. */
  overlaps(from: number, to: number): boolean {
    // Ranges are sorted and apart, so only the first one ending after `from` can hold a
    // position of [from, to).
    const r = this.ranges[this.firstEndingAfter(from)];
    if (to <= from) {
      // An empty or reversed span keeps the answer of a walk from the first range.
      for (const q of this.ranges) {
        if (q.from >= to) return false;
        if (q.to > from) return true;
      }
      return false;
    }
    return r !== undefined && r.from < to;
  }

  union(other: RangeSet): RangeSet {
    return new RangeSet([...this.ranges, ...other.ranges].map((r) => ({ ...r })));
  }
}
