import { createSignal } from "solid-js";
import { apiErrorFrom } from "../lib/core/api/client";
import { displayMessage, isAbort } from "../lib/core/api/errors";
import { streamEvents } from "../lib/core/api/sse";
import { chatsApi } from "./api";
import { reduce, type StreamState } from "./reply";

/** One live run per chat (keyed "new" until the service names the chat). */
export interface Run {
  id: number;
  key: string;
  question: string;
  /** The message the new exchange hangs under (null: a first message). */
  base: string | null;
  phase: "connecting" | "streaming" | "done" | "failed";
  state: StreamState;
  error?: string;
  abort: AbortController;
}

const [runs, setRuns] = createSignal<Record<string, Run>>({});
export { runs };
let counter = 0;

const update = (run: Run, change: Partial<Run>) =>
  setRuns((all) => {
    const current = Object.values(all).find((r) => r.id === run.id);
    if (!current) return all;
    Object.assign(run, change);
    const next = { ...all };
    delete next[current.key];
    next[run.key] = { ...run };
    return next;
  });

export const busy = (key: string) => {
  const r = runs()[key];
  return !!r && (r.phase === "connecting" || r.phase === "streaming");
};

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/**
 * Sends a question (or a retry) and follows the reply: the stream is read once, since sending
 * it again would ask twice; a stream that ends early is finished by polling the chat, where
 * only polls that see no change count towards the limit of 60.
 */
export async function startRun(
  key: string,
  request: {
    template: string;
    path?: Record<string, string>;
    body?: unknown;
    question: string;
    base: string | null;
  },
  onChat: (chatId: string) => void,
  onSettled: () => void,
): Promise<void> {
  if (busy(key)) return;
  const run: Run = {
    id: ++counter,
    key,
    question: request.question,
    base: request.base,
    phase: "connecting",
    state: { ended: false },
    abort: new AbortController(),
  };
  setRuns((all) => ({ ...all, [key]: run }));
  let failure: unknown;
  try {
    await streamEvents(
      "POST",
      request.template,
      { path: request.path, body: request.body, signal: run.abort.signal },
      {
        maxAttempts: 1,
        onEvent: (ev) => {
          const data = ev.data as { type?: string };
          if (!data || typeof data.type !== "string") return;
          const state = reduce(run.state, data as { type: string });
          const change: Partial<Run> = { state };
          if (data.type === "start" && state.chatId) {
            change.phase = "streaming";
            change.key = state.chatId;
            onChat(state.chatId);
          }
          update(run, change);
        },
        onFailedAnswer: async (response) => {
          const body = await response.json().catch(() => undefined);
          failure = apiErrorFrom(response.status, body, false);
        },
      },
    );
  } catch (e) {
    if (!isAbort(e)) failure = e;
  }
  if (failure) {
    update(run, { phase: "failed", error: displayMessage(failure) });
    onSettled();
    return;
  }
  const chatId = run.state.chatId;
  if (!run.state.ended && !run.abort.signal.aborted) {
    if (!chatId) {
      update(run, { phase: "failed", error: "Could not reach the server." });
      onSettled();
      return;
    }
    let last = "";
    for (let unchanged = 0; unchanged < 60;) {
      await sleep(2000);
      if (run.abort.signal.aborted || runs()[run.key]?.id !== run.id) return;
      try {
        const chat = await chatsApi.get({ path: { chatId } });
        if (!chat.messages.some((m) => m.status === "streaming")) {
          update(run, { phase: "done" });
          onSettled();
          return;
        }
        const seen = JSON.stringify(chat.messages.map((m) => m.parts));
        if (seen === last) unchanged++;
        last = seen;
      } catch {
        unchanged++;
      }
    }
    update(run, { phase: "failed", error: "Lost the connection to this reply." });
    onSettled();
    return;
  }
  update(run, { phase: "done" });
  onSettled();
}

/** Stops the chat's reply on the service (keeping its text); aborts only if that fails. */
export async function stopRun(key: string): Promise<void> {
  const run = runs()[key];
  if (!run) return;
  const chatId = run.state.chatId;
  if (chatId) {
    try {
      await chatsApi.stop({ path: { chatId } });
      return;
    } catch {
      /* aborted below */
    }
  }
  run.abort.abort();
  update(run, { phase: "done" });
}
