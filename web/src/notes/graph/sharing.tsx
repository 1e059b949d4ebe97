// Screenshots of the graph and the sharing toolbar: a frame of the chosen shape over the graph,
// the shot taken through the controller, then download, copy or share.
import { Show, createEffect, createSignal, onCleanup, type Accessor } from "solid-js";
import Camera from "lucide-solid/icons/camera";
import Copy from "lucide-solid/icons/copy";
import Download from "lucide-solid/icons/download";
import RotateCcw from "lucide-solid/icons/rotate-ccw";
import Share2 from "lucide-solid/icons/share-2";
import X from "lucide-solid/icons/x";
import { activateModule } from "../../lib/core/commands/keyboard";
import { announce } from "../../lib/core/shell/announce";
import { registerGraphCommands, type GraphShareContext } from "./commands";
import type { GraphController } from "./engine";
import { Segmented } from "./Segmented";
import { frameRect, imageShapes, type FrameRect } from "./view";

const shapeOptions = imageShapes.map((s) => ({ value: s.label, label: s.label }));

const IMAGE_NAME = "quorvantis-graph.png";
const SHARE_TEXT = "My notes graph on Quorvantis";
const FAILED = "Couldn't do that";

interface Shot {
  blob: Blob;
  url: string;
}

export interface Sharing {
  open: Accessor<boolean>;
  shot: Accessor<Shot | null>;
  shape: Accessor<string>;
  setShape(label: string): void;
  frame: Accessor<FrameRect>;
  status: Accessor<string>;
  busy: Accessor<boolean>;
  start(): void;
  take(): Promise<void>;
  back(): void;
  close(): void;
  download(): void;
  copy(): Promise<void>;
  share(): Promise<void>;
}

export const canCopyImages = () =>
  typeof ClipboardItem !== "undefined" && typeof navigator.clipboard?.write === "function";
export const canShare = () => typeof navigator.share === "function";

/** The sharing state of one graph page; `area` is the graph area's size in CSS pixels. */
export function createSharing(
  controller: Accessor<GraphController | undefined>,
  area: Accessor<{ width: number; height: number }>,
): Sharing {
  registerGraphCommands();
  const [open, setOpen] = createSignal(false);
  const [shot, setShotSignal] = createSignal<Shot | null>(null);
  const [shape, setShape] = createSignal(imageShapes[0].label);
  const [status, setStatusSignal] = createSignal("");
  const [busy, setBusy] = createSignal(false);
  let statusTimer: ReturnType<typeof setTimeout> | undefined;

  const ratio = () => imageShapes.find((s) => s.label === shape())?.ratio ?? 16 / 9;
  const frame = () => frameRect(area().width, area().height, ratio());
  const setShot = (next: Shot | null) => {
    const old = shot();
    if (old) URL.revokeObjectURL(old.url);
    setShotSignal(next);
  };
  /** A confirmation or a failure, cleared after 1.6 seconds. */
  const setStatus = (text: string) => {
    clearTimeout(statusTimer);
    setStatusSignal(text);
    statusTimer = setTimeout(() => setStatusSignal(""), 1600);
  };
  onCleanup(() => {
    clearTimeout(statusTimer);
    setShot(null);
  });

  const take = async () => {
    const c = controller();
    if (busy() || shot()) return;
    setBusy(true);
    try {
      const blob = c ? await c.screenshot(frame()) : null;
      if (!open()) return;
      if (blob) setShot({ blob, url: URL.createObjectURL(blob) });
      else setStatus(FAILED);
    } finally {
      setBusy(false);
    }
  };
  const close = () => {
    setShot(null);
    setOpen(false);
    setStatusSignal("");
  };
  const back = () => (shot() ? setShot(null) : close());

  createEffect(() => {
    if (!open()) return;
    const context: GraphShareContext = {
      take: () => {
        if (shot()) return false;
        void take();
        return true;
      },
      back,
    };
    onCleanup(activateModule("graph.share", () => context));
  });

  return {
    open,
    shot,
    shape,
    setShape,
    frame,
    status,
    busy,
    start: () => setOpen(true),
    take,
    back,
    close,
    download() {
      const s = shot();
      if (!s) return;
      try {
        const a = document.createElement("a");
        a.href = s.url;
        a.download = IMAGE_NAME;
        document.body.append(a);
        a.click();
        a.remove();
        setStatus("Saved");
        announce("Saved the image");
      } catch {
        setStatus(FAILED);
      }
    },
    async copy() {
      const s = shot();
      if (!s) return;
      try {
        await navigator.clipboard.write([new ClipboardItem({ "image/png": s.blob })]);
        setStatus("Copied");
        announce("Copied the image");
      } catch {
        setStatus(FAILED);
      }
    },
    async share() {
      const s = shot();
      if (!s) return;
      const file = new File([s.blob], IMAGE_NAME, { type: "image/png" });
      const data: ShareData = { title: SHARE_TEXT, text: SHARE_TEXT };
      if (navigator.canShare?.({ files: [file] })) data.files = [file];
      try {
        await navigator.share(data);
      } catch (e) {
        if ((e as Error)?.name !== "AbortError") setStatus(FAILED);
      }
    },
  };
}

/** The frame over the graph, or the shot in its place. */
export function ShareFrame(props: { sharing: Sharing }) {
  const s = props.sharing;
  const box = () => {
    const f = s.frame();
    return { left: `${f.x}px`, top: `${f.y}px`, width: `${f.width}px`, height: `${f.height}px` };
  };
  return (
    <Show when={s.open()}>
      <div class="notes-graph-frame" classList={{ "has-shot": !!s.shot() }} style={box()}>
        <Show when={s.shot()}>
          {(shot) => (
            <>
              <img class="notes-graph-shot" src={shot().url} alt="The screenshot you just took" />
              <span class="notes-graph-flash" aria-hidden="true" />
              <span class="notes-graph-shot-tag">Screenshot</span>
            </>
          )}
        </Show>
      </div>
    </Show>
  );
}

/** The toolbar "Share the graph": the shape and the camera, then what to do with the shot. */
export function ShareToolbar(props: { sharing: Sharing }) {
  const s = props.sharing;
  return (
    <Show when={s.open()}>
      <div
        class="notes-graph-toolbar notes-graph-share"
        role="toolbar"
        aria-label="Share the graph"
      >
        <Show
          when={s.shot()}
          fallback={
            <>
              <Segmented
                label="Image shape"
                name="notes-graph-shape"
                options={shapeOptions}
                value={s.shape()}
                onChange={s.setShape}
              />
              <span class="notes-graph-share-hint">
                Press Enter or click the camera to take the shot
              </span>
              <button
                type="button"
                class="button small primary"
                disabled={s.busy()}
                onClick={() => void s.take()}
              >
                <Camera size={16} aria-hidden="true" />
                Take the shot
              </button>
            </>
          }
        >
          <button
            type="button"
            class="button small"
            title="Back to the frame (Esc)"
            onClick={() => s.back()}
          >
            <RotateCcw size={16} aria-hidden="true" />
            Retake
          </button>
          <button type="button" class="button small" onClick={() => s.download()}>
            <Download size={16} aria-hidden="true" />
            {s.status() === "Saved" ? "Saved" : "Download"}
          </button>
          <Show when={canCopyImages()}>
            <button type="button" class="button small" onClick={() => void s.copy()}>
              <Copy size={16} aria-hidden="true" />
              {s.status() === "Copied" ? "Copied" : "Copy"}
            </button>
          </Show>
          <Show when={canShare()}>
            <button type="button" class="button small" onClick={() => void s.share()}>
              <Share2 size={16} aria-hidden="true" />
              Share
            </button>
          </Show>
        </Show>
        <Show when={s.status() === FAILED}>
          <span class="notes-graph-share-error" role="alert">
            {FAILED}
          </span>
        </Show>
        <button type="button" class="button small" onClick={() => s.close()}>
          <X size={16} aria-hidden="true" />
          Close sharing
        </button>
      </div>
    </Show>
  );
}
