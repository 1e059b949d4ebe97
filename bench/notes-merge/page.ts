// The benchmark page: times mergeText on texts handed in by the driver.
import { mergeText } from "../../web/src/notes/saving/merge";

declare global {
  interface Window {
    bench: typeof bench;
  }
}

const bench = {
  /** Median time of `runs` merges after one warm-up, and the result of the last. */
  merge(base: string, theirs: string, mine: string, runs: number) {
    let result = mergeText(base, theirs, mine);
    const samples: number[] = [];
    for (let i = 0; i < runs; i++) {
      const t0 = performance.now();
      result = mergeText(base, theirs, mine);
      samples.push(performance.now() - t0);
    }
    samples.sort((a, b) => a - b);
    return {
      median: samples[Math.floor(samples.length / 2)],
      kind: result.kind,
      text: result.kind === "merged" ? result.text : undefined,
    };
  },
};

window.bench = bench;
