import { A, createAsync } from "@solidjs/router";
import { createEffect, createSignal, on, onCleanup, Show } from "solid-js";
import { displayMessage } from "../../../lib/core/api/errors";
import { revalidate } from "../../../lib/core/cache";
import { downloadExport, exportList, requestExport } from "../../../account/export/data";
import { startPolling } from "../../../account/export/polling";
import { exportMessage } from "../../../account/export/texts";

export default function ExportPage() {
  const list = createAsync(() => exportList());
  const latest = () => list()?.[0];
  const [busy, setBusy] = createSignal(false);
  const [problem, setProblem] = createSignal<string>();
  const [gaveUp, setGaveUp] = createSignal(false);

  const reload = async () => {
    await revalidate(["export:list"]);
    const now = await exportList();
    return now[0]?.status === "pending";
  };

  // While the latest export is pending, reload it with growing pauses; stop after the last one.
  let stop: (() => void) | undefined;
  createEffect(
    on(
      () => latest()?.status === "pending" && !gaveUp(),
      (pending) => {
        stop?.();
        stop = pending ? startPolling(reload, () => setGaveUp(true)) : undefined;
      },
    ),
  );
  onCleanup(() => stop?.());

  const run = (action: () => Promise<unknown>, what: string) => {
    if (busy()) return;
    setBusy(true);
    setProblem(undefined);
    action()
      .catch((error) => setProblem(`Could not ${what}: ${displayMessage(error)}`))
      .finally(() => setBusy(false));
  };
  const request = () =>
    run(async () => {
      setGaveUp(false);
      await requestExport();
    }, "request the export");

  return (
    <div class="page narrow export-page">
      <A href="/account" class="back-link">
        Account
      </A>
      <h1>Export your data</h1>
      <p class="lead">A copy of everything in your account, to keep or take elsewhere.</p>
      <div class="stack">
        <section class="card" aria-labelledby="export-contents">
          <h2 id="export-contents">Everything in one ZIP</h2>
          <ul>
            <li>
              Projects, metrics, fitness, flashcards, goals, schedules and timers, one file per
              table
            </li>
            <li>Notes as Markdown files in your folders, trash included</li>
            <li>Chats with every reply and branch, and your diagrams</li>
            <li>Every file in your drive, byte for byte, in its folders</li>
            <li>Your profile and settings, feedback and votes</li>
          </ul>
          <p class="muted">
            It is prepared in the background and kept for a week. Data is in JSON (one object per
            line), so other tools can read it.
          </p>
        </section>
        <Show when={list() !== undefined}>
          <section class="card" aria-labelledby="export-state">
            <h2 id="export-state">Your export</h2>
            <p role="status">{exportMessage(latest())}</p>
            <Show when={latest()?.status === "pending"}>
              <progress
                class="export-progress"
                aria-label="Export progress"
                max="1"
                value={latest()?.progress ?? 0}
              />
              <Show when={gaveUp()}>
                <button
                  type="button"
                  class="button"
                  onClick={() =>
                    run(async () => {
                      if (!(await reload())) setGaveUp(false);
                    }, "check the export")
                  }
                >
                  Check again
                </button>
              </Show>
            </Show>
            <div class="row">
              <Show when={latest()?.status === "ready"}>
                <button
                  type="button"
                  class="button primary"
                  disabled={busy()}
                  onClick={() => run(() => downloadExport(latest()!.id), "download the export")}
                >
                  Download
                </button>
              </Show>
              <Show when={latest()?.status !== "pending"}>
                <button
                  type="button"
                  class={latest() ? "button" : "button primary"}
                  disabled={busy()}
                  onClick={request}
                >
                  {latest() ? "Request a new export" : "Request export"}
                </button>
              </Show>
            </div>
            <Show when={problem()}>
              <p class="form-error" role="alert">
                {problem()}
              </p>
            </Show>
          </section>
        </Show>
      </div>
    </div>
  );
}
