/**
 * Finishing the stored run: pause it, give it its save id (written before any request), send
 * the save, and remove the run only once the service has answered. A failed or unanswered
 * save leaves the run paused with its save id, so any later attempt updates the same entry.
 */
import * as S from "./store";
import { saveRequest, savedPlace, type SaveRequest } from "./saving";
import { recordedSeconds } from "./run";

export type SavedEntry = { id: string; metricId: string };

export type Finished =
  | { outcome: "removed" }
  | { outcome: "saved"; seconds: number; place: string; entry: SavedEntry }
  | { outcome: "failed"; error: unknown };

export async function finishRun(
  send: (request: SaveRequest) => Promise<SavedEntry>,
  now: () => number,
  newId: () => string,
  withoutCard = false,
): Promise<Finished> {
  const paused = S.pause(now());
  if (!paused) return { outcome: "removed" };
  const run = S.withSaveId(paused.saveId ?? newId())!;
  const request = saveRequest(run, run.saveId!, now(), withoutCard);
  if (!request || !run.target) {
    S.discard();
    return { outcome: "removed" };
  }
  try {
    const entry = await send(request);
    // Another tab may have discarded or restarted meanwhile: remove only this run.
    if (S.readRun()?.saveId === run.saveId) S.discard();
    return {
      outcome: "saved",
      seconds: recordedSeconds(run, now()),
      place: savedPlace(run.target, withoutCard),
      entry,
    };
  } catch (error) {
    return { outcome: "failed", error };
  }
}
