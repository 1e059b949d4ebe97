// Drives the benchmark page in chromium, runs `git merge-file` on the same three files, and
// prints both medians, their ratio, and whether the two merges agree.
import { chromium } from "../../web/node_modules/playwright-core/index.mjs";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { mergeCase } from "./note.mjs";

const dir = process.argv[2];
const RUNS = Number(process.env.QV_BENCH_RUNS ?? 7);

function findChromium() {
  if (process.env.QV_CHROMIUM) return process.env.QV_CHROMIUM;
  for (const n of ["chromium", "chromium-browser"]) {
    try {
      const p = execFileSync("sh", ["-c", `command -v ${n}`], {
        encoding: "utf8",
      }).trim();
      if (p) return p;
    } catch {
      /* try the next name */
    }
  }
  throw new Error("chromium not found on PATH; set QV_CHROMIUM");
}

const median = (xs) =>
  xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** `git merge-file -p mine base theirs`: wall time of each run (process start included). */
function gitMerge(files) {
  const samples = [];
  let last;
  for (let i = 0; i <= RUNS; i++) {
    const t0 = performance.now();
    last = spawnSync(
      "git",
      ["merge-file", "-p", files.mine, files.base, files.theirs],
      {
        encoding: "utf8",
        maxBuffer: 64 << 20,
      },
    );
    if (i > 0) samples.push(performance.now() - t0);
  }
  if (last.status < 0 || last.error) throw last.error ?? new Error(last.stderr);
  return { median: median(samples), conflicts: last.status, text: last.stdout };
}

/** The first line where two texts differ, 1-based, or 0. */
function firstDifference(a, b) {
  const x = a.split("\n");
  const y = b.split("\n");
  for (let i = 0; i < Math.max(x.length, y.length); i++)
    if (x[i] !== y[i]) return i + 1;
  return 0;
}

const cases = [
  {
    name: "scattered edits, none on neighbouring lines",
    spec: { perSide: 250 },
    expect: "same",
  },
  {
    name: "plus 5 edits on neighbouring lines of the two sides",
    spec: { perSide: 250, clashes: 5 },
    expect: "both conflict",
  },
  {
    name: "plus 3 identical edits on both sides",
    spec: { perSide: 250, same: 3 },
    expect: "differ",
  },
];

const work = mkdtempSync(join(tmpdir(), "qv-bench-merge-"));
const profile = mkdtempSync(join(tmpdir(), "qv-bench-merge-profile-"));
const browser = await chromium.launchPersistentContext(profile, {
  executablePath: findChromium(),
  headless: true,
  args: [
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-quic",
  ],
});
let failed = false;
try {
  const page = browser.pages()[0] ?? (await browser.newPage());
  await page.goto("file://" + join(dir, "index.html"));
  await page.waitForFunction(() => "bench" in window);

  for (const c of cases) {
    const texts = mergeCase(c.spec);
    const files = {};
    for (const k of ["base", "theirs", "mine"]) {
      files[k] = join(work, `${k}.md`);
      writeFileSync(files[k], texts[k]);
    }
    const ours = await page.evaluate(
      ([b, t, m, runs]) => window.bench.merge(b, t, m, runs),
      [texts.base, texts.theirs, texts.mine, RUNS],
    );
    const git = gitMerge(files);
    const lines = texts.base.split("\n").length - 1;
    console.log(
      `merge of a ${lines}-line note (${c.name}; ${texts.edits.theirs} + ${texts.edits.mine} edits): ` +
        `mergeText ${ours.median.toFixed(1)} ms, git merge-file ${git.median.toFixed(1)} ms, ` +
        `ratio ${(ours.median / git.median).toFixed(2)}`,
    );
    let verdict;
    if (ours.kind === "merged" && git.conflicts === 0) {
      const at = firstDifference(ours.text, git.text);
      verdict =
        at === 0 ? "same merged text" : `merged texts differ from line ${at}`;
      if (at !== 0 && c.expect === "same") failed = true;
    } else if (ours.kind === "deferred" && git.conflicts > 0) {
      verdict =
        `both find conflicts: mergeText defers the whole note to the conflict banner, ` +
        `git writes ${git.conflicts} conflict block(s) with markers and merges the rest`;
      if (c.expect !== "both conflict") failed = true;
    } else {
      verdict =
        ours.kind === "deferred"
          ? `mergeText defers (changes on the same lines always collide, even identical ones); ` +
            `git merges cleanly (it takes a change made identically on both sides once)`
          : `mergeText merges; git reports ${git.conflicts} conflict(s)`;
      if (c.expect !== "differ") failed = true;
    }
    console.log(`  agreement: ${verdict}`);
  }
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
  rmSync(work, { recursive: true, force: true });
}
if (failed) {
  console.error("the two merges disagree where they should agree");
  process.exit(1);
}
