import { ApiRequestError, displayMessage } from "../../lib/core/api/errors";
import type { SendResult } from "./autosave";

/** How a failed save is treated: conflicts and passing trouble apart from real refusals. */
export function sendResultOf(error: unknown): SendResult {
  if (!(error instanceof ApiRequestError)) {
    return { kind: "retry", message: error instanceof Error ? error.message : String(error) };
  }
  const message = displayMessage(error);
  if (error.code === "version_conflict" && error.currentVersion !== undefined)
    return { kind: "version_conflict", currentVersion: error.currentVersion };
  if (error.code === "conflict") return { kind: "title_conflict", message: error.message };
  // A service that is briefly away answers 503 "unavailable": as passing as a 500 or a 429.
  if (
    error.status === undefined ||
    error.code === "internal" ||
    error.code === "rate_limited" ||
    error.code === "unavailable"
  )
    return { kind: "retry", message };
  return { kind: "fatal", message };
}
