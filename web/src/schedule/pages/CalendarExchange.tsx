import { For, Show, createSignal } from "solid-js";
import { displayMessage, isQuiet } from "../../lib/core/api/errors";
import { revalidate } from "../../lib/core/cache";
import { calendarExchange, type ImportAnswer } from "../api";
import { scheduleKeys } from "../data";

const MAX_BYTES = 1024 * 1024;

/** Export every active schedule as an iCalendar file, and import one (previewed first). */
export function CalendarExchange(props: { onImported: () => void }) {
  const [error, setError] = createSignal<string>();
  const [preview, setPreview] = createSignal<{ ics: string; answer: ImportAnswer }>();
  const [result, setResult] = createSignal<ImportAnswer>();
  const [busy, setBusy] = createSignal(false);

  const download = async () => {
    setError(undefined);
    try {
      const text = await calendarExchange.exportText();
      const url = URL.createObjectURL(new Blob([text], { type: "text/calendar" }));
      const a = document.createElement("a");
      a.href = url;
      a.download = "schedule.ics";
      a.click();
      setTimeout(() => URL.revokeObjectURL(url), 1000);
    } catch (e) {
      if (!isQuiet(e)) setError(`Could not export: ${displayMessage(e)}`);
    }
  };

  const pick = async (file: File | undefined) => {
    setError(undefined);
    setResult(undefined);
    setPreview(undefined);
    if (!file) return;
    if (file.size > MAX_BYTES) {
      setError("That file is larger than 1 MiB.");
      return;
    }
    setBusy(true);
    try {
      const ics = await file.text();
      setPreview({ ics, answer: await calendarExchange.importText(ics, true) });
    } catch (e) {
      if (!isQuiet(e)) setError(`Could not read the file: ${displayMessage(e)}`);
    } finally {
      setBusy(false);
    }
  };

  const confirm = async () => {
    const p = preview();
    if (!p) return;
    setBusy(true);
    try {
      const answer = await calendarExchange.importText(p.ics, false);
      setPreview(undefined);
      setResult(answer);
      await revalidate([scheduleKeys.schedules, scheduleKeys.occurrences, scheduleKeys.today]);
      props.onImported();
    } catch (e) {
      if (!isQuiet(e)) setError(`Could not import: ${displayMessage(e)}`);
    } finally {
      setBusy(false);
    }
  };

  return (
    <section class="calendar-exchange" aria-labelledby="calendar-exchange-h">
      <h2 id="calendar-exchange-h">Calendar files</h2>
      <div class="schedule-toolbar">
        <button type="button" class="button" onClick={() => void download()}>
          Export to a calendar file
        </button>
        <input
          id="calendar-import"
          class="sr-only"
          type="file"
          accept=".ics,text/calendar"
          onChange={(e) => void pick(e.currentTarget.files?.[0])}
        />
        <label class="button" for="calendar-import">
          Import a calendar file
        </label>
      </div>
      <Show when={preview()}>
        {(p) => (
          <div class="import-preview">
            <p>
              {p().answer.created.length === 1
                ? "1 event becomes a task schedule."
                : `${p().answer.created.length} events become task schedules.`}
            </p>
            <SkippedList answer={p().answer} />
            <div class="panel-actions">
              <button
                type="button"
                class="button primary"
                disabled={busy() || p().answer.created.length === 0}
                onClick={() => void confirm()}
              >
                {busy() ? "Importing…" : "Import"}
              </button>
              <button type="button" class="button" onClick={() => setPreview(undefined)}>
                Cancel
              </button>
            </div>
          </div>
        )}
      </Show>
      <Show when={result()}>
        {(r) => (
          <p role="status">
            Imported {r().created.length} {r().created.length === 1 ? "schedule" : "schedules"}.
          </p>
        )}
      </Show>
      <Show when={error()}>
        <p role="alert" class="field-error">
          {error()}
        </p>
      </Show>
    </section>
  );
}

function SkippedList(props: { answer: ImportAnswer }) {
  return (
    <Show when={props.answer.skipped.length}>
      <p>Left out, because a schedule cannot hold them exactly:</p>
      <ul>
        <For each={props.answer.skipped}>
          {(s) => (
            <li>
              {s.summary || s.uid}: {s.reason}
            </li>
          )}
        </For>
      </ul>
    </Show>
  );
}
