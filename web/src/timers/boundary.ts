import * as R from "./run";
import type { Alarm } from "./store";

/** The alarm a settled run raises at its next boundary, and when (epoch ms), if running. */
export function nextBoundary(run: R.Run, now: number): { alarm: Alarm; at: number } | null {
  if (run.length === null || run.done || run.watch.startedAt === null) return null;
  const at = now + (run.length * 1000 - R.elapsedMs(run, now));
  if (run.kind === "countdown") return { alarm: "done", at };
  if (run.kind !== "pomodoro") return null;
  return { alarm: R.nextPhase(run, at, 0).phase, at };
}
