import { Show, createSignal, onMount } from "solid-js";
import { showToast } from "../../lib/core/shell/toasts";
import type { Editor } from "../engine/state";
import type { Element, FileData } from "../scene/types";
import {
  IMAGE_PLACEHOLDER,
  NOTHING_TO_EXPORT,
  download,
  exportPng,
  exportSvg,
  fileStem,
  sceneForExport,
} from "../io/export";
import { selected, expandGroups } from "./actions";
import type { ImageStore } from "./imageStore";

/** "Export and import": pictures and scene files of the diagram, and importing one. */
export function ExportDialog(props: {
  name: string;
  editor: Editor;
  images: ImageStore;
  onImport: (file: File) => void;
  onClose: () => void;
}) {
  let dialog!: HTMLDialogElement;
  let fileInput!: HTMLInputElement;
  const ed = props.editor;
  const [onlySelection, setOnlySelection] = createSignal(false);
  const [format, setFormat] = createSignal<"png" | "svg">("png");
  const [scale, setScale] = createSignal(2);
  const [dark, setDark] = createSignal(false);
  const [background, setBackground] = createSignal(true);
  const [sceneData, setSceneData] = createSignal(false);

  onMount(() => dialog.showModal());

  const chosen = (): Element[] => {
    const live = ed.live();
    if (!onlySelection()) return live;
    const ids = expandGroups(ed, ed.selection);
    return live.filter((e) => ids.has(e.id));
  };

  const withFiles = async (list: Element[]) => {
    const ids = list.filter((e) => e.type === "image" && e.fileId).map((e) => e.fileId!);
    await props.images.ready(ids);
    const files: Record<string, FileData> = {};
    let missing = false;
    for (const id of ids) {
      const url = props.images.dataUrl(id);
      if (url) files[id] = { id, mimeType: "image/png", dataURL: url, created: Date.now() };
      else missing = true;
    }
    if (missing) showToast({ region: "notifications", text: IMAGE_PLACEHOLDER });
    return files;
  };

  const options = () => ({
    dark: dark(),
    background: background(),
    sceneData: sceneData(),
    scale: scale(),
  });

  const picture = async (): Promise<{ blob: Blob; ext: string } | undefined> => {
    const list = chosen();
    if (!list.length) {
      showToast({ region: "notifications", text: NOTHING_TO_EXPORT });
      return undefined;
    }
    const files = await withFiles(list);
    const scene = sceneData() ? sceneForExport(list, files) : undefined;
    if (format() === "svg") {
      const svg = exportSvg(list, (id) => files[id]?.dataURL, options(), scene);
      return { blob: new Blob([svg], { type: "image/svg+xml" }), ext: "svg" };
    }
    return {
      blob: await exportPng(list, (id) => props.images.get(id), options(), scene),
      ext: "png",
    };
  };

  const saveImage = async () => {
    const p = await picture();
    if (p) download(p.blob, `${fileStem(props.name)}.${p.ext}`);
  };

  const copyPng = async () => {
    const list = chosen();
    if (!list.length) return showToast({ region: "notifications", text: NOTHING_TO_EXPORT });
    try {
      const blob = await exportPng(list, (id) => props.images.get(id), {
        ...options(),
        sceneData: false,
      });
      await navigator.clipboard.write([new ClipboardItem({ "image/png": blob })]);
      showToast({ region: "notifications", text: "Copied the picture." });
    } catch {
      showToast({
        region: "notifications",
        text: "Could not copy: the clipboard refused the picture.",
      });
    }
  };

  const saveScene = async () => {
    const list = ed.live();
    if (!list.length) return showToast({ region: "notifications", text: NOTHING_TO_EXPORT });
    const files = await withFiles(list);
    download(
      new Blob([sceneForExport(list, files)], { type: "application/json" }),
      `${fileStem(props.name)}.excalidraw`,
    );
  };

  return (
    <dialog
      ref={dialog}
      class="dialog diagram-export"
      aria-labelledby="diagram-export-title"
      onClose={() => props.onClose()}
      onCancel={() => props.onClose()}
    >
      <h2 id="diagram-export-title">Export and import</h2>
      <div class="diagram-export-grid">
        <Show when={selected(ed).length > 0}>
          <label class="check">
            <input
              type="checkbox"
              checked={onlySelection()}
              onChange={(e) => setOnlySelection(e.currentTarget.checked)}
            />
            Only the selection
          </label>
        </Show>
        <fieldset>
          <legend>Format</legend>
          <label class="check">
            <input
              type="radio"
              name="diagram-format"
              checked={format() === "png"}
              onChange={() => setFormat("png")}
            />{" "}
            PNG
          </label>
          <label class="check">
            <input
              type="radio"
              name="diagram-format"
              checked={format() === "svg"}
              onChange={() => setFormat("svg")}
            />{" "}
            SVG
          </label>
        </fieldset>
        <label>
          Scale (PNG)
          <select value={String(scale())} onChange={(e) => setScale(Number(e.currentTarget.value))}>
            <option value="1">1×</option>
            <option value="2">2×</option>
            <option value="3">3×</option>
          </select>
        </label>
        <fieldset>
          <legend>Theme</legend>
          <label class="check">
            <input
              type="radio"
              name="diagram-theme"
              checked={!dark()}
              onChange={() => setDark(false)}
            />{" "}
            Light
          </label>
          <label class="check">
            <input
              type="radio"
              name="diagram-theme"
              checked={dark()}
              onChange={() => setDark(true)}
            />{" "}
            Dark
          </label>
        </fieldset>
        <label class="check">
          <input
            type="checkbox"
            checked={background()}
            onChange={(e) => setBackground(e.currentTarget.checked)}
          />
          Include background
        </label>
        <label class="check">
          <input
            type="checkbox"
            checked={sceneData()}
            aria-describedby="diagram-scene-data-help"
            onChange={(e) => setSceneData(e.currentTarget.checked)}
          />
          Include scene data so it can be edited again
        </label>
        <p id="diagram-scene-data-help" class="muted">
          For saved PNG and SVG files. It makes them bigger, and anyone with the file gets the whole
          diagram.
        </p>
      </div>
      <div class="row diagram-export-actions">
        <button type="button" class="button primary" onClick={() => void saveImage()}>
          Save image
        </button>
        <button type="button" class="button" onClick={() => void copyPng()}>
          Copy PNG
        </button>
        <button type="button" class="button" onClick={() => void saveScene()}>
          Save as .excalidraw
        </button>
        <button type="button" class="button" onClick={() => fileInput.click()}>
          Import file
        </button>
        <button type="button" class="button" onClick={() => dialog.close()}>
          Close
        </button>
      </div>
      <input
        ref={fileInput}
        type="file"
        accept=".excalidraw,.json,application/json,image/png,image/svg+xml"
        hidden
        aria-label="File to import"
        onChange={(e) => {
          const f = e.currentTarget.files?.[0];
          e.currentTarget.value = "";
          if (f) {
            props.onImport(f);
            dialog.close();
          }
        }}
      />
    </dialog>
  );
}
