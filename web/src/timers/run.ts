/**
 * The running timer as a value: pure functions of (run, now in epoch milliseconds). A run
 * stores instants, never a ticking counter, so any tab can bring it up to date at any time.
 * Every transition returns a new run; none reads a clock.
 */

export type Kind = "stopwatch" | "countdown" | "pomodoro";
export type Phase = "focus" | "short" | "long";

export type ProjectTarget = {
  kind: "project";
  projectId: string;
  projectName: string;
  itemId: string | null;
  itemTitle: string | null;
};
/** seconds = value × factor + offset */
export type MetricTarget = {
  kind: "metric";
  metricId: string;
  metricName: string;
  factor: number;
  offset: number;
};
export type Target = ProjectTarget | MetricTarget;

export type PomodoroConfig = { focus: number; short: number; long: number; rounds: number };

export type Run = {
  kind: Kind;
  target: Target | null;
  config: PomodoroConfig;
  phase: Phase;
  round: number;
  /** Seconds of the current phase; null for a stopwatch. */
  length: number | null;
  watch: { accumulatedMs: number; startedAt: number | null };
  /** Focus seconds of pomodoro phases already finished. */
  banked: number;
  done: boolean;
  /** The id the finished run's save goes under, kept across retries. */
  saveId?: string;
};

export const defaultConfig: PomodoroConfig = { focus: 1500, short: 300, long: 900, rounds: 4 };
/** The longest time one entry may record. */
export const maxRecordedSeconds = 604800;
const maxSettleSteps = 1000;

const kinds: readonly string[] = ["stopwatch", "countdown", "pomodoro"];
const phases: readonly string[] = ["focus", "short", "long"];

const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const text = (v: unknown): v is string => typeof v === "string";

function readTarget(v: unknown): Target | null | undefined {
  if (v === null) return null;
  if (typeof v !== "object" || v === undefined) return undefined;
  const t = v as Record<string, unknown>;
  if (t.kind === "project") {
    if (!text(t.projectId) || !text(t.projectName)) return undefined;
    const itemId = t.itemId ?? null;
    const itemTitle = t.itemTitle ?? null;
    if ((itemId !== null && !text(itemId)) || (itemTitle !== null && !text(itemTitle)))
      return undefined;
    return {
      kind: "project",
      projectId: t.projectId,
      projectName: t.projectName,
      itemId,
      itemTitle,
    };
  }
  if (t.kind === "metric") {
    if (!text(t.metricId) || !text(t.metricName)) return undefined;
    if (!finite(t.factor) || t.factor <= 0 || !finite(t.offset)) return undefined;
    return {
      kind: "metric",
      metricId: t.metricId,
      metricName: t.metricName,
      factor: t.factor,
      offset: t.offset,
    };
  }
  return undefined;
}

/** Reads stored text strictly: anything malformed is no run at all. */
export function parseRun(raw: string | null): Run | null {
  if (raw === null) return null;
  let v: unknown;
  try {
    v = JSON.parse(raw);
  } catch {
    return null;
  }
  if (typeof v !== "object" || v === null) return null;
  const r = v as Record<string, unknown>;
  if (!text(r.kind) || !kinds.includes(r.kind) || !text(r.phase) || !phases.includes(r.phase))
    return null;
  const c = r.config as Record<string, unknown> | null;
  if (typeof c !== "object" || c === null) return null;
  if (![c.focus, c.short, c.long, c.rounds].every(finite)) return null;
  const w = r.watch as Record<string, unknown> | null;
  if (typeof w !== "object" || w === null) return null;
  if (!finite(r.round) || !finite(r.banked) || !finite(w.accumulatedMs)) return null;
  if (w.startedAt !== null && !finite(w.startedAt)) return null;
  const kind = r.kind as Kind;
  if (r.length === null) {
    if (kind !== "stopwatch") return null;
  } else if (!finite(r.length) || r.length < 1) return null;
  const target = readTarget(r.target ?? null);
  if (target === undefined) return null;
  const run: Run = {
    kind,
    target,
    config: {
      focus: c.focus as number,
      short: c.short as number,
      long: c.long as number,
      rounds: Math.max(1, c.rounds as number),
    },
    phase: r.phase as Phase,
    round: Math.max(1, r.round),
    length: r.length as number | null,
    watch: { accumulatedMs: Math.max(0, w.accumulatedMs), startedAt: w.startedAt as number | null },
    banked: Math.max(0, r.banked),
    done: r.done === true,
  };
  if (text(r.saveId)) run.saveId = r.saveId;
  return run;
}

export type StartSpec = {
  kind: Kind;
  target?: Target | null;
  seconds?: number;
  config?: PomodoroConfig;
};

export function createRun(spec: StartSpec, now: number): Run {
  const config = spec.config ?? defaultConfig;
  const length =
    spec.kind === "stopwatch"
      ? null
      : spec.kind === "countdown"
        ? Math.max(1, Math.round(spec.seconds ?? 0))
        : Math.max(1, Math.round(config.focus));
  return {
    kind: spec.kind,
    target: spec.target ?? null,
    config: { ...config, rounds: Math.max(1, config.rounds) },
    phase: "focus",
    round: 1,
    length,
    watch: { accumulatedMs: 0, startedAt: now },
    banked: 0,
    done: false,
  };
}

export function elapsedMs(run: Run, now: number): number {
  const { accumulatedMs, startedAt } = run.watch;
  return accumulatedMs + (startedAt === null ? 0 : Math.max(0, now - startedAt));
}

export const isRunning = (run: Run): boolean => run.watch.startedAt !== null;

/** The pomodoro phase after the current one, beginning at `at`, with `bank` focus seconds banked. */
export function nextPhase(run: Run, at: number, bank: number): Run {
  let phase: Phase;
  let round = run.round;
  if (run.phase === "focus") {
    phase = run.round >= run.config.rounds ? "long" : "short";
  } else {
    phase = "focus";
    round = run.phase === "long" ? 1 : run.round + 1;
  }
  return {
    ...run,
    phase,
    round,
    length: Math.max(1, Math.round(run.config[phase])),
    watch: { accumulatedMs: 0, startedAt: at },
    banked: run.banked + bank,
  };
}

/** Brings a running run up to `now`, phase by phase with exact boundaries (at most 1000 steps). */
export function settle(run: Run, now: number): Run {
  let r = run;
  for (let step = 0; step < maxSettleSteps; step++) {
    if (r.length === null || r.done || r.watch.startedAt === null) return r;
    if (elapsedMs(r, now) < r.length * 1000) return r;
    if (r.kind === "countdown") {
      return { ...r, done: true, watch: { accumulatedMs: r.length * 1000, startedAt: null } };
    }
    if (r.kind !== "pomodoro") return r;
    const endsAt = r.watch.startedAt + (r.length * 1000 - r.watch.accumulatedMs);
    r = nextPhase(r, endsAt, r.phase === "focus" ? r.length : 0);
  }
  return r;
}

export function pause(run: Run, now: number): Run {
  const r = settle(run, now);
  if (r.watch.startedAt === null) return r;
  return { ...r, watch: { accumulatedMs: elapsedMs(r, now), startedAt: null } };
}

export function resume(run: Run, now: number): Run {
  if (run.done) return run;
  const r = settle(run, now);
  if (r.done) return r;
  return { ...r, watch: { accumulatedMs: elapsedMs(r, now), startedAt: now } };
}

export function skipPhase(run: Run, now: number): Run {
  if (run.kind !== "pomodoro") return run;
  const r = settle(run, now);
  const bank = r.phase === "focus" ? Math.floor(elapsedMs(r, now) / 1000) : 0;
  return nextPhase(r, now, bank);
}

export function addSeconds(run: Run, seconds: number, now: number): Run {
  if (run.kind !== "countdown" || run.length === null) return run;
  const length = Math.max(1, run.length + seconds);
  if (run.done) {
    return {
      ...run,
      length,
      done: false,
      watch: { accumulatedMs: run.length * 1000, startedAt: now },
    };
  }
  return { ...run, length };
}

export function setTarget(run: Run, target: Target | null): Run {
  return { ...run, target };
}

/** Seconds shown: counting up for a stopwatch, left for the others. */
export function shownSeconds(run: Run, now: number): number {
  const elapsed = elapsedMs(run, now);
  if (run.length === null) return Math.floor(elapsed / 1000);
  return Math.max(0, Math.ceil((run.length * 1000 - elapsed) / 1000));
}

/** 0..1 of the current phase; 0 for a stopwatch. */
export function progress(run: Run, now: number): number {
  if (run.length === null) return 0;
  return Math.min(1, Math.max(0, elapsedMs(run, now) / (run.length * 1000)));
}

/** "MM:SS", or "H:MM:SS" from one hour. */
export function clockText(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  const h = Math.floor(s / 3600);
  const mm = String(Math.floor((s % 3600) / 60)).padStart(2, "0");
  const ss = String(s % 60).padStart(2, "0");
  return h > 0 ? `${h}:${mm}:${ss}` : `${mm}:${ss}`;
}

/** What finishing saves: focus time only, breaks never, capped at 7 days. */
export function recordedSeconds(run: Run, now: number): number {
  const r = settle(run, now);
  let current = 0;
  if (r.phase === "focus") {
    const whole = Math.floor(elapsedMs(r, now) / 1000);
    current = r.length === null ? whole : Math.min(whole, r.length);
  }
  return Math.min(maxRecordedSeconds, current + r.banked);
}

/** The value a metric target receives for `seconds`. */
export function metricValue(target: MetricTarget, seconds: number): number {
  return (seconds - target.offset) / target.factor;
}

export function runLabel(run: Run): string {
  let label: string;
  if (run.kind === "stopwatch") label = "Stopwatch";
  else if (run.kind === "countdown") label = run.done ? "Time's up" : "Countdown";
  else if (run.phase === "focus") label = `Focus · ${run.round} of ${run.config.rounds}`;
  else label = run.phase === "short" ? "Short break" : "Long break";
  return !isRunning(run) && !run.done ? `${label} · Paused` : label;
}

export function targetName(target: Target): string {
  if (target.kind === "metric") return target.metricName;
  return target.itemId
    ? `${target.projectName} · ${target.itemTitle ?? "this card"}`
    : target.projectName;
}
