/**
 * Saving a finished run exactly once. Before the first request the run is given a `saveId`,
 * written into the stored run, and every save of that run (a retry, another tab's Finish,
 * "Save to the project instead", a save after a lost answer) is sent under it as
 * `requestId`: the service keeps one entry per account and request id and updates it.
 */
import * as R from "./run";

export type SaveRequest =
  | { to: "metric"; metricId: string; body: { value: number; requestId: string } }
  | {
      to: "project";
      projectId: string;
      body: { seconds: number; projectItemId?: string; requestId: string };
    };

/** The request that saves `run`, or null when there is nothing to save. */
export function saveRequest(
  run: R.Run,
  saveId: string,
  now: number,
  withoutCard = false,
): SaveRequest | null {
  const seconds = R.recordedSeconds(run, now);
  if (!run.target || seconds < 1) return null;
  if (run.target.kind === "metric") {
    return {
      to: "metric",
      metricId: run.target.metricId,
      body: { value: R.metricValue(run.target, seconds), requestId: saveId },
    };
  }
  const body: { seconds: number; projectItemId?: string; requestId: string } = {
    seconds,
    requestId: saveId,
  };
  if (run.target.itemId && !withoutCard) body.projectItemId = run.target.itemId;
  return { to: "project", projectId: run.target.projectId, body };
}

export function finishLabel(run: R.Run, now: number): string {
  return run.target && R.recordedSeconds(run, now) >= 1 ? "Finish and save" : "Finish";
}

/** Where the saved message says the time went. */
export function savedPlace(target: R.Target, withoutCard: boolean): string {
  if (target.kind === "metric") return target.metricName;
  if (target.itemId && !withoutCard) return target.itemTitle ?? "this card";
  return target.projectName;
}

/** Retry delays after a save got no answer: 1, 2, 4 … 30 seconds. */
export function retryDelayMs(failures: number): number {
  return Math.min(30000, 1000 * 2 ** Math.max(0, failures - 1));
}
