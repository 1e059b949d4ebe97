// Writes fsrs_vectors.json beside this file: rating sequences scheduled by
// the reference FSRS-6 implementation (ts-fsrs, pinned in web/package.json),
// long-term only, no fuzz. Run from the repository root:
//   node service/tests/unit/fsrs_vectors.mjs
import { createRequire } from "node:module";
import { writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, "../../../web/package.json"));
const { fsrs, generatorParameters, createEmptyCard } = require("ts-fsrs");

const sequences = [
  [3, 3, 3, 3, 3],
  [1, 3, 3, 1, 3, 4],
  [4, 4, 4],
  [2, 2, 3, 1, 1, 2],
  [3, 1, 1, 1, 3, 3, 3],
  [1, 1, 1],
  [4, 1, 4, 1, 4],
];
const vectors = [];
for (const retention of [0.9, 0.8, 0.97]) {
  const scheduler = fsrs(generatorParameters({ enable_fuzz: false, enable_short_term: false, request_retention: retention }));
  for (const ratings of sequences) {
    let card = createEmptyCard(new Date(Date.UTC(2026, 0, 1, 12)));
    let now = card.due;
    const steps = [];
    for (const [i, rating] of ratings.entries()) {
      // Every other review comes a day late, so elapsed days differ from intervals.
      const { card: next } = scheduler.next(card, now, rating);
      steps.push({ rating, elapsedDays: i === 0 ? 0 : Math.round((now - card.last_review) / 86400000), stability: next.stability, difficulty: next.difficulty, intervalDays: next.scheduled_days });
      card = next;
      now = new Date(next.due.getTime() + (i % 2) * 86400000);
    }
    vectors.push({ retention, steps });
  }
}
writeFileSync(join(here, "fsrs_vectors.json"), JSON.stringify({ generator: "ts-fsrs 5.4.2", vectors }, null, 1) + "\n");
