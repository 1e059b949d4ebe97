import { For, Match, Show, Switch } from "solid-js";
import Check from "lucide-solid/icons/check";
import RotateCw from "lucide-solid/icons/rotate-cw";
import X from "lucide-solid/icons/x";
import { formatSize } from "../kinds";
import {
  cancelUpload,
  clearFinished,
  retryUpload,
  uploadTasks,
  uploadTotals,
  uploadsActive,
  type UploadTask,
} from "./queue";
import { panelHeading, overallPercent } from "./panelTexts";
import "./uploads.css";

function TaskRow(props: { task: UploadTask }) {
  const t = () => props.task;
  const running = () => t().status === "queued" || t().status === "uploading";
  const percent = () => Math.round(t().progress * 100);
  return (
    <li class="upload-row" data-status={t().status}>
      <div class="upload-row-top">
        <span class="upload-name" title={t().name}>
          {t().name}
        </span>
        <Show when={t().status === "done"}>
          <span class="upload-done" role="img" aria-label="Uploaded" title="Uploaded">
            <Check size={16} aria-hidden="true" />
          </span>
        </Show>
        <Show when={running()}>
          <button
            type="button"
            class="upload-action"
            aria-label={`Cancel ${t().name}`}
            title="Cancel"
            onClick={() => cancelUpload(t().id)}
          >
            <X size={16} aria-hidden="true" />
          </button>
        </Show>
        <Show when={t().status === "failed" || t().status === "cancelled"}>
          <button
            type="button"
            class="upload-action"
            aria-label={`Retry ${t().name}`}
            title="Retry"
            onClick={() => retryUpload(t().id)}
          >
            <RotateCw size={16} aria-hidden="true" />
          </button>
        </Show>
      </div>
      <Show
        when={t().status !== "failed"}
        fallback={
          <p class="upload-error" role="alert">
            {t().error}
          </p>
        }
      >
        <div
          class="upload-bar"
          role="progressbar"
          aria-label={`Progress of ${t().name}`}
          aria-valuemin="0"
          aria-valuemax="100"
          aria-valuenow={percent()}
        >
          <div class="upload-bar-fill" style={{ width: `${percent()}%` }} />
        </div>
        <span class="upload-meta">
          <Switch fallback={formatSize(t().size)}>
            <Match when={t().status === "queued"}>Waiting</Match>
            <Match when={t().status === "cancelled"}>Cancelled</Match>
          </Switch>
        </span>
      </Show>
    </li>
  );
}

/** The uploads panel, shown in the application layout while the upload queue has tasks. */
export function UploadsPanel() {
  return (
    <Show when={uploadTasks().length > 0}>
      <section class="uploads-panel" aria-label="Uploads">
        <header class="uploads-head">
          <h2 aria-live="polite">{panelHeading(uploadTasks())}</h2>
          <Show
            when={uploadsActive()}
            fallback={
              <button type="button" class="button small" onClick={clearFinished}>
                Close uploads
              </button>
            }
          >
            <span class="uploads-percent">{overallPercent(uploadTotals())}%</span>
          </Show>
        </header>
        <ul class="upload-list">
          <For each={uploadTasks()}>{(task) => <TaskRow task={task} />}</For>
        </ul>
      </section>
    </Show>
  );
}
