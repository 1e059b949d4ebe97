import { A, useNavigate } from "@solidjs/router";
import { For, Show, createSignal, onCleanup, onMount } from "solid-js";
import { Dynamic } from "solid-js/web";
import MousePointer2 from "lucide-solid/icons/mouse-pointer-2";
import Square from "lucide-solid/icons/square";
import Diamond from "lucide-solid/icons/diamond";
import Circle from "lucide-solid/icons/circle";
import ArrowRight from "lucide-solid/icons/arrow-right";
import Minus from "lucide-solid/icons/minus";
import Pencil from "lucide-solid/icons/pencil";
import TypeIcon from "lucide-solid/icons/type";
import ImageIcon from "lucide-solid/icons/image";
import Hand from "lucide-solid/icons/hand";
import Eraser from "lucide-solid/icons/eraser";
import PaintBucket from "lucide-solid/icons/paint-bucket";
import Lock from "lucide-solid/icons/lock";
import LockOpen from "lucide-solid/icons/lock-open";
import Eye from "lucide-solid/icons/eye";
import PenLine from "lucide-solid/icons/pen-line";
import "@fontsource/kalam/400.css";
import "@fontsource/cascadia-code/400.css";
import { useCommandModule, useCommandRegion } from "../../lib/core/commands/solid";
import { ApiRequestError, displayMessage, isRetryable } from "../../lib/core/api/errors";
import { useTheme } from "../../lib/core/prefs/theme";
import { showToast, showUndo } from "../../lib/core/shell/toasts";
import { announce } from "../../lib/core/shell/announce";
import { UNLOAD_EVENT } from "../../lib/core/shell/leaveGuard";
import { enqueueUpload } from "../../files/uploads/queue";
import { storageUsage } from "../../files/data";
import { loadDiagram, saveScene } from "../data";
import type { Diagram } from "../types";
import { readScene } from "../scene/read";
import { writeScene } from "../scene/write";
import type { Element, FileData, Scene } from "../scene/types";
import { STROKE_SWATCHES } from "../scene/types";
import { followLink } from "../scene/links";
import { Editor, type Tool } from "../engine/state";
import { newElement } from "../engine/elements";
import { bounds, centre, isLinear, unionBounds } from "../engine/geometry";
import { fitView, renderScene, drawGrid, textBox } from "../engine/render";
import { clampZoom, toScene, toScreen, zoomAround, type Vec } from "../engine/view";
import { fontOf, measureText } from "../engine/text";
import { SaveQueue, statusText, type SaveStatus } from "../saving/saveQueue";
import { clearUnsaved, writeUnsaved, writeView } from "../saving/deviceRecords";
import { TOOL_LIST, type DiagramContext, type DiagramControls } from "../commands";
import * as act from "./actions";
import { PointerGestures, handlesOf, HANDLE_SIZE } from "./pointer";
import { ImageStore } from "./imageStore";
import { ImageError, blobToDataUrl, dataUrlToBlob, prepareImage } from "../io/images";
import { imageName } from "../io/svgSize";
import { IMPORT_ERRORS, ImportError, importFile, importSceneText } from "../io/import";
import { ExportDialog } from "./ExportDialog";
import { PropertiesPanel } from "./PropertiesPanel";
import { NameField } from "./NameField";
import { ContextMenu } from "./ContextMenu";

const TOOL_ICONS: Record<Tool, typeof Square> = {
  select: MousePointer2,
  rectangle: Square,
  diamond: Diamond,
  ellipse: Circle,
  arrow: ArrowRight,
  line: Minus,
  freedraw: Pencil,
  text: TypeIcon,
  image: ImageIcon,
  hand: Hand,
  eraser: Eraser,
  bucket: PaintBucket,
};

const CLIPBOARD_TYPE = "application/vnd.excalidraw.clipboard+json";
const CLIPBOARD_MAX = 20 * 1024 * 1024;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
/** The Files per-file limit, which every embedded picture must stay within. */
async function maxImageBytes(): Promise<number> {
  try {
    return (await storageUsage()).maxFileBytes ?? 64 * 1024 * 1024;
  } catch {
    return 64 * 1024 * 1024;
  }
}

const UPLOADS_OFF = "Uploads are unavailable right now. Try again later.";

export interface DiagramEditorProps {
  diagram: Diagram;
  scene: Scene;
  /** The scene must be saved at once (the device held edits the service lacks). */
  saveAtOnce: boolean;
}

export function DiagramEditor(props: DiagramEditorProps) {
  const navigate = useNavigate();
  const theme = useTheme();
  const editor = new Editor(props.scene);
  const [tick, setTick] = createSignal(0);
  const [tool, setToolSignal] = createSignal<Tool>("select");
  const [status, setStatus] = createSignal<SaveStatus>({ kind: "saved" });
  const [deviceStored, setDeviceStored] = createSignal(true);
  const [exportOpen, setExportOpen] = createSignal(false);
  const [textEdit, setTextEdit] = createSignal<{ id: string; isNew: boolean } | null>(null);
  const [name, setName] = createSignal(props.diagram.name);
  const [uploading, setUploading] = createSignal(0);
  const [penUsed, setPenUsed] = createSignal(false);
  const [penMode, setPenMode] = createSignal(false);
  const [menuAt, setMenuAt] = createSignal<Vec | null>(null);
  let longPress: ReturnType<typeof setTimeout> | undefined;
  let canvas!: HTMLCanvasElement;
  let wrap!: HTMLDivElement;
  let textarea: HTMLTextAreaElement | undefined;
  let imageInput!: HTMLInputElement;
  let pendingImageAt: Vec | null = null;
  let frame = 0;
  let size = { w: 800, h: 600 };
  const pointer = { x: 0, y: 0 };

  const images = new ImageStore(() => redraw());
  const redraw = () => {
    if (frame) return;
    frame = requestAnimationFrame(() => {
      frame = 0;
      paint();
      setTick((t) => t + 1);
    });
  };

  /* Saving ---------------------------------------------------------------------------------- */

  const serialise = () => writeScene(editor.scene(), { skipPending: true });
  const queue = new SaveQueue(
    {
      serialise,
      send: (scene, version, keepalive) => saveScene(props.diagram.id, scene, version, keepalive),
      rebase: async () => {
        const fresh = await loadDiagram(props.diagram.id);
        const remote = readScene(fresh.scene, { tombstones: true, keepUnknown: true });
        editor.mergeRemote(remote.elements, remote.unknown);
        return fresh.version;
      },
      writeDevice: (scene) => writeUnsaved(props.diagram.id, scene),
      clearDevice: (scene) => clearUnsaved(props.diagram.id, scene),
      isConflict: (e) => e instanceof ApiRequestError && e.code === "version_conflict",
      isRetryable,
      message: displayMessage,
      onStatus: (s, stored) => {
        setStatus(s);
        setDeviceStored(stored);
      },
    },
    props.diagram.version,
  );
  editor.onChange((kind) => {
    if (kind === "scene") queue.changed();
    redraw();
  });
  if (props.saveAtOnce) queue.changed();

  let viewTimer: ReturnType<typeof setTimeout> | undefined;
  const viewChanged = () => {
    clearTimeout(viewTimer);
    viewTimer = setTimeout(() => writeView(props.diagram.id, editor.view), 300);
  };

  /* Painting -------------------------------------------------------------------------------- */

  const paint = () => {
    const ctx = canvas.getContext("2d");
    if (!ctx) return;
    const dpr = window.devicePixelRatio || 1;
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    const o = {
      view: editor.view,
      width: size.w,
      height: size.h,
      background: "#ffffff",
      images: (id: string) => images.get(id),
      byId: editor.byId,
      hidden: new Set(textEdit() ? [textEdit()!.id] : []),
    };
    const pad = 50 / editor.view.zoom;
    const visible = toScene({ x: 0, y: 0 }, editor.view);
    const visible2 = toScene({ x: size.w, y: size.h }, editor.view);
    const shown = editor.inBox({
      minX: visible.x - pad,
      minY: visible.y - pad,
      maxX: visible2.x + pad,
      maxY: visible2.y + pad,
    });
    const labels = shown.filter((e) => e.boundElements?.some((b) => b.type === "text"));
    const extra = labels.flatMap((e) =>
      (e.boundElements ?? [])
        .map((b) => editor.byId.get(b.id))
        .filter((x): x is Element => !!x && !x.isDeleted),
    );
    const list = [...new Set([...shown, ...extra])].sort((a, b) => (a.index < b.index ? -1 : 1));
    renderScene(ctx, list, o);
    if (editor.view.grid) drawGrid(ctx, o, "rgba(0,0,0,0.06)");
    paintSelection(ctx);
  };

  const paintSelection = (ctx: CanvasRenderingContext2D) => {
    const v = editor.view;
    ctx.save();
    ctx.strokeStyle = "#5b5bd6";
    ctx.lineWidth = 1;
    for (const id of editor.selection) {
      const e = editor.byId.get(id);
      if (!e || e.isDeleted) continue;
      const b = e.type === "text" && e.containerId ? null : bounds(e);
      if (!b) continue;
      const a = toScreen({ x: b.minX, y: b.minY }, v);
      const z = toScreen({ x: b.maxX, y: b.maxY }, v);
      ctx.setLineDash(e.locked ? [2, 4] : [4, 2]);
      ctx.strokeRect(a.x - 4, a.y - 4, z.x - a.x + 8, z.y - a.y + 8);
    }
    ctx.setLineDash([]);
    if (editor.selection.size === 1) {
      const e = editor.byId.get([...editor.selection][0]!);
      if (e && !e.isDeleted && !e.locked) {
        ctx.fillStyle = "#ffffff";
        for (const at of Object.values(handlesOf(e, v.zoom))) {
          const s = toScreen(at, v);
          ctx.fillRect(s.x - HANDLE_SIZE / 2, s.y - HANDLE_SIZE / 2, HANDLE_SIZE, HANDLE_SIZE);
          ctx.strokeRect(s.x - HANDLE_SIZE / 2, s.y - HANDLE_SIZE / 2, HANDLE_SIZE, HANDLE_SIZE);
        }
      }
    }
    if (gestures.guides.length) {
      ctx.strokeStyle = "#e03131";
      ctx.setLineDash([]);
      for (const g of gestures.guides) {
        const a = toScreen(g.from, v);
        const z = toScreen(g.to, v);
        ctx.beginPath();
        ctx.moveTo(a.x, a.y);
        ctx.lineTo(z.x, z.y);
        ctx.stroke();
      }
      ctx.strokeStyle = "#5b5bd6";
    }
    const band = gestures.band();
    if (band) {
      const a = toScreen(band.origin, v);
      const z = toScreen(band.now, v);
      ctx.fillStyle = "rgba(91,91,214,0.08)";
      ctx.fillRect(a.x, a.y, z.x - a.x, z.y - a.y);
      ctx.strokeRect(a.x, a.y, z.x - a.x, z.y - a.y);
    }
    ctx.restore();
  };

  const resize = () => {
    const r = wrap.getBoundingClientRect();
    size = { w: Math.max(1, r.width), h: Math.max(1, r.height) };
    const dpr = window.devicePixelRatio || 1;
    canvas.width = Math.round(size.w * dpr);
    canvas.height = Math.round(size.h * dpr);
    canvas.style.width = `${size.w}px`;
    canvas.style.height = `${size.h}px`;
    paint();
  };

  /* Tools and text ------------------------------------------------------------------------- */

  const setTool = (t: Tool) => {
    if (gestures.placing) gestures.finishLine();
    if (t === "image") {
      if (editor.viewMode)
        return void showToast({
          region: "notifications",
          text: "Turn off view mode to add an image.",
        });
      pendingImageAt = toScene({ x: size.w / 2, y: size.h / 2 }, editor.view);
      imageInput.click();
      return;
    }
    editor.tool = t;
    setToolSignal(t);
    if (t !== "select") {
      editor.selection.clear();
      redraw();
    }
  };

  const gestures = new PointerGestures({
    editor,
    finishedDrawing: () => {
      if (!editor.toolLocked) setTool("select");
    },
    startText: (at, container) => startText(at, container),
    pickImage: (at) => {
      pendingImageAt = at;
      imageInput.click();
    },
    redraw,
  });

  const startText = (at: Vec, container?: Element) => {
    if (container) {
      const existing = container.boundElements?.find((b) => b.type === "text");
      if (existing) return editText(existing.id, false);
      const t = newElement("text", at.x, at.y, editor.style, {
        containerId: container.id,
        textAlign: "center",
        verticalAlign: "middle",
      });
      editor.batch(() => {
        editor.add([t]);
        editor.change(
          container.id,
          { boundElements: [...(container.boundElements ?? []), { id: t.id, type: "text" }] },
          false,
        );
      });
      return editText(t.id, true);
    }
    const t = newElement("text", at.x, at.y, editor.style);
    const m = measureText("", t);
    t.width = m.width;
    t.height = m.height;
    editor.add([t]);
    editText(t.id, true);
  };

  const editText = (id: string, isNew: boolean) => {
    editor.editingText = id;
    editor.selection = new Set([id]);
    setTextEdit({ id, isNew });
    redraw();
    queueMicrotask(() => {
      textarea?.focus();
      textarea?.select();
    });
  };

  const commitText = () => {
    const edit = textEdit();
    if (!edit) return;
    const e = editor.byId.get(edit.id);
    setTextEdit(null);
    editor.editingText = null;
    if (e && !(e.text ?? "").trim()) {
      editor.remove([e.id]);
    }
    if (!editor.toolLocked) setTool("select");
    editor.selection = e && (e.text ?? "").trim() ? new Set([e.containerId ?? e.id]) : new Set();
    redraw();
    canvas.focus({ preventScroll: true });
  };

  const onTextInput = (value: string) => {
    const edit = textEdit();
    if (!edit) return;
    const e = editor.byId.get(edit.id);
    if (!e) return;
    const m = measureText(value, e);
    editor.change(e.id, { text: value, originalText: value, width: m.width, height: m.height });
    const container = e.containerId ? editor.byId.get(e.containerId) : undefined;
    if (container) editor.fitLabel(editor.byId.get(e.id)!, container);
  };

  const textStyle = () => {
    tick();
    const edit = textEdit();
    const e = edit ? editor.byId.get(edit.id) : undefined;
    if (!e) return {};
    const box = textBox(e, editor.byId);
    const s = toScreen(box, editor.view);
    const z = editor.view.zoom;
    return {
      left: `${s.x}px`,
      top: `${s.y}px`,
      width: `${Math.max(e.width, 20) * z + 24}px`,
      height: `${Math.max(e.height, (e.fontSize ?? 20) * 1.25) * z + 4}px`,
      font: fontOf({ fontSize: (e.fontSize ?? 20) * z, fontFamily: e.fontFamily }),
      "line-height": String(e.lineHeight ?? 1.25),
      "text-align": e.textAlign ?? "left",
      color: e.strokeColor,
      transform: `rotate(${box.angle}rad)`,
    };
  };

  /* Images ---------------------------------------------------------------------------------- */

  /** Adds pictures side by side at a point, each uploaded to Files. */
  const addImages = async (blobs: Blob[], at: Vec) => {
    if (editor.viewMode)
      return void showToast({
        region: "notifications",
        text: "Turn off view mode to add an image.",
      });
    const usage = await storageUsage().catch(() => null);
    if (usage && !usage.enabled) {
      showToast({ region: "notifications", text: UPLOADS_OFF });
      return;
    }
    let x = at.x;
    for (const blob of blobs) {
      let ready;
      try {
        ready = await prepareImage(blob);
      } catch (e) {
        showToast({
          region: "notifications",
          text: e instanceof ImageError ? e.message : "That image could not be read.",
        });
        continue;
      }
      const half = { w: size.w / editor.view.zoom / 2, h: size.h / editor.view.zoom / 2 };
      const k = Math.min(1, half.w / ready.width, half.h / ready.height);
      const w = ready.width * k;
      const h = ready.height * k;
      const tempId = `local-${crypto.randomUUID()}`;
      images.setLocal(tempId, ready.file);
      const e = newElement("image", x, at.y - h / 2, editor.style, {
        width: w,
        height: h,
        fileId: tempId,
        status: "pending",
      });
      x += w + 20;
      editor.add([e]);
      editor.selection = new Set([e.id]);
      void uploadFor(e.id, ready.file, imageName((blob as File).name, ready.mimeType), tempId);
    }
  };

  const uploads = new Set<Promise<void>>();
  const uploadFor = (elementId: string, blob: Blob, fileName: string, tempId: string) => {
    const p = runUpload(elementId, blob, fileName, tempId);
    uploads.add(p);
    void p.finally(() => uploads.delete(p));
    return p;
  };
  const runUpload = async (elementId: string, blob: Blob, fileName: string, tempId: string) => {
    setUploading((n) => n + 1);
    try {
      const file = new File([blob], fileName, { type: blob.type || "image/png" });
      const { outcome } = enqueueUpload(file, null);
      const result = await outcome;
      if (result.status === "done") {
        images.setLocal(result.fileId, blob);
        editor.quietly(() => editor.change(elementId, { fileId: result.fileId, status: "saved" }));
        queue.changed();
      } else {
        editor.quietly(() => editor.remove([elementId]));
        const why = result.status === "failed" ? result.error : "The upload was cancelled.";
        showToast({ region: "notifications", text: `Could not add the image: ${why}` });
      }
    } catch (e) {
      editor.quietly(() => editor.remove([elementId]));
      showToast({
        region: "notifications",
        text: `Could not add the image: ${e instanceof Error && e.message ? e.message : UPLOADS_OFF}`,
      });
    } finally {
      setUploading((n) => n - 1);
      void tempId;
    }
  };

  /** Elements from a scene, clipboard or file placed beside the drawing; images uploaded. */
  const placeElements = async (
    list: Element[],
    files: Record<string, FileData>,
    at: Vec | "beside",
  ) => {
    const box = unionBounds(list);
    if (!box) return;
    let dx: number;
    let dy: number;
    if (at === "beside") {
      const all = unionBounds(editor.live());
      dx = all ? all.maxX + 40 - box.minX : -box.minX;
      dy = all ? all.minY - box.minY : -box.minY;
    } else {
      dx = at.x - (box.minX + box.maxX) / 2;
      dy = at.y - (box.minY + box.maxY) / 2;
    }
    const copies = act.insertCopies(editor, list, dx, dy);
    for (const e of copies) {
      if (e.type !== "image" || !e.fileId) continue;
      const data = files[e.fileId];
      const fileId = e.fileId;
      const live =
        UUID.test(fileId) &&
        (await images.ready([fileId]).then(() => !images.get(fileId)?.missing));
      if (live) continue;
      if (!data) {
        editor.quietly(() => editor.change(e.id, { status: "error" }));
        continue;
      }
      let ready;
      try {
        ready = await prepareImage(dataUrlToBlob(data.dataURL));
      } catch {
        editor.quietly(() => editor.remove([e.id]));
        showToast({ region: "notifications", text: "That image could not be read." });
        continue;
      }
      const tempId = `local-${crypto.randomUUID()}`;
      images.setLocal(tempId, ready.file);
      editor.quietly(() => editor.change(e.id, { fileId: tempId, status: "pending" }));
      void uploadFor(e.id, ready.file, imageName(undefined, ready.mimeType), tempId);
    }
    if (at === "beside") zoomFit();
  };

  /* Clipboard ------------------------------------------------------------------------------- */

  /** The selection as clipboard JSON, with the pictures that are loaded embedded. */
  const clipboardJson = (): string | null => {
    const list = editor.live().filter((e) => act.expandGroups(editor, editor.selection).has(e.id));
    if (!list.length) return null;
    const files: Record<string, FileData> = {};
    for (const e of list) {
      if (e.type === "image" && e.fileId) {
        const url = images.dataUrl(e.fileId);
        if (url)
          files[e.fileId] = {
            id: e.fileId,
            mimeType: "image/png",
            dataURL: url,
            created: Date.now(),
          };
      }
    }
    const elements = JSON.parse(
      writeScene({ ...editor.scene(), elements: list, unknown: [] }),
    ).elements;
    const json = JSON.stringify({ type: "excalidraw/clipboard", elements, files });
    if (json.length > CLIPBOARD_MAX) {
      showToast({ region: "notifications", text: "Too big for the clipboard." });
      return null;
    }
    return json;
  };

  const onCopy = (event: ClipboardEvent, cut: boolean) => {
    if (!active() || textEdit()) return;
    const json = clipboardJson();
    if (!json) return;
    event.preventDefault();
    event.clipboardData?.setData("text/plain", json);
    event.clipboardData?.setData(CLIPBOARD_TYPE, json);
    if (cut && !editor.viewMode) act.deleteSelection(editor);
  };

  const pasteText = async (text: string, at: Vec) => {
    const trimmed = text.trim();
    if (trimmed.startsWith("{")) {
      try {
        const imported = importSceneText(trimmed, await maxImageBytes());
        return placeElements(imported.elements, imported.files, at);
      } catch (e) {
        if (!(e instanceof ImportError) || e.message !== IMPORT_ERRORS.notDiagram) {
          showToast({
            region: "notifications",
            text: e instanceof Error ? e.message : IMPORT_ERRORS.unreadable,
          });
          return;
        }
      }
    }
    if (/^\s*(<\?xml[^>]*>\s*)?<svg[\s>]/i.test(trimmed)) {
      return addImages([new Blob([trimmed], { type: "image/svg+xml" })], at);
    }
    if (!trimmed) return;
    const t = newElement("text", at.x, at.y, editor.style, { text, originalText: text });
    const m = measureText(text, t);
    t.width = m.width;
    t.height = m.height;
    editor.add([t]);
    editor.selection = new Set([t.id]);
    editor.emit("view");
  };

  const onPaste = (event: ClipboardEvent) => {
    if (!active() || textEdit()) return;
    if (editor.viewMode) return;
    event.preventDefault();
    const data = event.clipboardData;
    if (!data) return;
    const at = toScene(pointer, editor.view);
    const files = [...data.files].filter((f) => f.type.startsWith("image/"));
    if (files.length) return void addImages(files, at);
    const json = data.getData(CLIPBOARD_TYPE) || data.getData("text/plain");
    void pasteText(json, at);
  };

  /* Controls (the commands' side) ----------------------------------------------------------- */

  const zoomTo = (z: number, at: Vec = { x: size.w / 2, y: size.h / 2 }) => {
    editor.setView(zoomAround(editor.view, at, z));
    viewChanged();
  };
  const fitBox = (list: Element[]) => {
    const box = unionBounds(list);
    if (!box) return;
    editor.setView({ ...fitView(box, size.w, size.h, 40, 1), grid: editor.view.grid });
    viewChanged();
  };
  const zoomFit = () => fitBox(editor.live());

  const controls: DiagramControls = {
    tool,
    setTool,
    cycleArrowType: () => {
      const order = ["sharp", "round", "elbow"] as const;
      const next = order[(order.indexOf(editor.style.arrowType) + 1) % 3]!;
      editor.style = { ...editor.style, arrowType: next };
      announce(`Arrow type ${next}`);
      redraw();
    },
    toolLocked: () => (tick(), editor.toolLocked),
    toggleToolLock: () => {
      editor.toolLocked = !editor.toolLocked;
      redraw();
    },
    hasSelection: () => editor.selection.size > 0,
    selectionCount: () => editor.selection.size,
    selectedType: () => editor.byId.get([...editor.selection][0] ?? "")?.type,
    viewMode: () => (tick(), editor.viewMode),
    penUsed,
    penMode,
    togglePenMode: () => setPenMode((v) => !v),
    toggleViewMode: () => {
      editor.viewMode = !editor.viewMode;
      redraw();
    },
    snapping: () => (tick(), editor.snapping),
    toggleSnapping: () => {
      editor.snapping = !editor.snapping;
      redraw();
    },
    grid: () => (tick(), editor.view.grid),
    toggleGrid: () => {
      editor.setView({ ...editor.view, grid: !editor.view.grid });
      viewChanged();
    },
    placingLine: () => gestures.placing !== null,
    finishLine: () => gestures.finishLine(),
    escape: () => {
      if (gestures.placing) return gestures.finishLine();
      if (editor.cropping) {
        editor.cropping = null;
        redraw();
        return;
      }
      if (editor.tool !== "select") setTool("select");
      else editor.selection.clear();
      redraw();
    },
    undo: () => void editor.undo(),
    redo: () => void editor.redo(),
    selectAll: () => act.selectAll(editor),
    deleteSelection: () => act.deleteSelection(editor),
    duplicate: () => act.duplicate(editor),
    cropImage: () => {
      const e = editor.byId.get([...editor.selection][0] ?? "");
      const img =
        e?.type === "image" && e.fileId
          ? (images.get(e.fileId)?.image as HTMLImageElement | undefined)
          : undefined;
      if (!e || !img) return;
      editor.cropping =
        editor.cropping?.id === e.id
          ? null
          : { id: e.id, natural: { width: img.naturalWidth, height: img.naturalHeight } };
      announce(
        editor.cropping
          ? "Cropping the image: drag its corners. Escape finishes."
          : "Finished cropping.",
      );
      redraw();
    },
    editText: () => {
      const e = editor.byId.get([...editor.selection][0] ?? "");
      if (!e) return;
      if (e.type === "image") return controls.cropImage();
      if (e.type === "text") editText(e.id, false);
      else if (!isLinear(e) && e.type !== "freedraw") startText(centre(e), e);
    },
    copy: (source) => {
      if (source === "key") return false;
      const j = clipboardJson();
      if (j) void navigator.clipboard.writeText(j);
      return true;
    },
    cut: (source) => {
      if (source === "key") return false;
      const j = clipboardJson();
      if (!j) return true;
      void navigator.clipboard.writeText(j);
      act.deleteSelection(editor);
      return true;
    },
    paste: (source) => {
      if (source === "key") return false;
      void navigator.clipboard.readText().then((t) => pasteText(t, toScene(pointer, editor.view)));
      return true;
    },
    copyPng: () => setExportOpen(true),
    copySvg: () => setExportOpen(true),
    copyStyles: () => act.copyStyles(editor),
    pasteStyles: () => act.pasteStyles(editor),
    order: (where) => editor.reorder(act.expandGroups(editor, editor.selection), where),
    align: (how) => act.align(editor, how),
    distribute: (axis) => act.distribute(editor, axis),
    flip: (axis) => act.flip(editor, axis),
    group: () => act.group(editor),
    ungroup: () => act.ungroup(editor),
    lock: () => {
      act.setLocked(editor, true, editor.selection);
      editor.selection.clear();
      redraw();
    },
    unlockAll: () =>
      act.setLocked(
        editor,
        false,
        editor
          .live()
          .filter((e) => e.locked)
          .map((e) => e.id),
      ),
    font: (delta) => {
      const t = act.selected(editor).find((e) => e.type === "text");
      const next = Math.max(4, (t?.fontSize ?? editor.style.fontSize) + delta);
      act.applyStyle(editor, { fontSize: next }, { fontSize: next });
    },
    nudge: (dx, dy) =>
      editor.moveBy(
        act.expandGroups(editor, editor.selection),
        dx / editor.view.zoom,
        dy / editor.view.zoom,
      ),
    zoomBy: (f) => zoomTo(editor.view.zoom * f),
    zoomReset: () => zoomTo(1),
    zoomFit,
    zoomSelection: () => fitBox(act.selected(editor)),
    openExport: () => setExportOpen(true),
    clear: () => {
      const ids = editor.live().map((e) => e.id);
      if (!ids.length) return;
      editor.remove(ids);
      showUndo("Cleared the canvas.", () => editor.undo());
    },
    panHold: () => {
      gestures.panHeld = true;
      wrap.classList.add("panning");
      return () => {
        gestures.panHeld = false;
        wrap.classList.remove("panning");
      };
    },
    commitText,
    flowchartAdd: (dir) =>
      act.flowchartAdd(editor, dir, editor.style, (type, x, y, extra) =>
        newElement(type, x, y, editor.style, extra),
      ),
    flowchartGo: (dir) => act.flowchartGo(editor, dir),
  };
  const openMenu = (at: Vec) => {
    const hit = editor.hitAt(toScene(at, editor.view), 6 / editor.view.zoom);
    if (hit && !editor.selection.has(hit.id)) {
      editor.selection = act.expandGroups(editor, [hit.id]);
      redraw();
    }
    pointer.x = at.x;
    pointer.y = at.y;
    setMenuAt(at);
  };
  const menuItems = () => {
    const any = editor.selection.size > 0;
    const editable = !editor.viewMode;
    return [
      { label: "Copy", run: () => controls.copy("menu"), disabled: !any },
      { label: "Cut", run: () => controls.cut("menu"), disabled: !any || !editable },
      { label: "Paste", run: () => controls.paste("menu"), disabled: !editable },
      { label: "Duplicate", run: () => controls.duplicate(), disabled: !any || !editable },
      { label: "Bring to front", run: () => controls.order("front"), disabled: !any || !editable },
      { label: "Send to back", run: () => controls.order("back"), disabled: !any || !editable },
      {
        label: "Group selection",
        run: () => controls.group(),
        disabled: editor.selection.size < 2 || !editable,
      },
      { label: "Lock", run: () => controls.lock(), disabled: !any || !editable },
      { label: "Delete", run: () => controls.deleteSelection(), disabled: !any || !editable },
      { label: "Select all", run: () => controls.selectAll() },
      { label: "Export and import", run: () => controls.openExport() },
    ];
  };
  const context: DiagramContext = { controls };
  useCommandModule("diagrams", () => context);
  const canvasRegion = useCommandRegion("diagrams.canvas", () => context);
  const textRegion = useCommandRegion("diagrams.text", () => context);

  /* Pointer events -------------------------------------------------------------------------- */

  const mods = (e: PointerEvent | WheelEvent | MouseEvent) => ({
    shift: e.shiftKey,
    alt: e.altKey,
    mod: e.ctrlKey || e.metaKey,
  });
  const local = (e: { clientX: number; clientY: number }): Vec => {
    const r = canvas.getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  };
  const touches = new Map<number, Vec>();
  let pinch: { dist: number; zoom: number } | null = null;

  const onPointerDown = (e: PointerEvent) => {
    // The canvas takes focus itself; the default would take it from a text box opened here.
    e.preventDefault();
    if (textEdit()) commitText();
    // The right button opens the context menu and leaves the selection alone.
    if (e.button === 2) return;
    canvas.focus({ preventScroll: true });
    canvas.setPointerCapture(e.pointerId);
    const at = local(e);
    if (e.pointerType === "touch") {
      touches.set(e.pointerId, at);
      if (touches.size === 2) {
        gestures.gesture = null;
        editor.close();
        const [a, b] = [...touches.values()];
        pinch = { dist: Math.hypot(a!.x - b!.x, a!.y - b!.y), zoom: editor.view.zoom };
        gestures.down({ x: (a!.x + b!.x) / 2, y: (a!.y + b!.y) / 2 }, mods(e), 1, "hand");
        return;
      }
    }
    if (e.pointerType === "pen") setPenUsed(true);
    clearTimeout(longPress);
    if (e.pointerType === "touch") {
      const start = at;
      longPress = setTimeout(() => {
        if (Math.hypot(pointer.x - start.x, pointer.y - start.y) > 8) return;
        gestures.gesture = null;
        editor.close();
        openMenu(start);
      }, 500);
    }
    // In pen mode fingers pan; only the pen draws.
    const drawing = !["select", "hand", "eraser", "text", "image", "bucket"].includes(editor.tool);
    const tool = penMode() && e.pointerType === "touch" && drawing ? "hand" : editor.tool;
    gestures.down(at, mods(e), e.button, tool);
  };
  const onPointerMove = (e: PointerEvent) => {
    const at = local(e);
    pointer.x = at.x;
    pointer.y = at.y;
    if (e.pointerType === "touch" && touches.has(e.pointerId)) {
      touches.set(e.pointerId, at);
      if (pinch && touches.size === 2) {
        const [a, b] = [...touches.values()];
        const mid = { x: (a!.x + b!.x) / 2, y: (a!.y + b!.y) / 2 };
        gestures.move(mid, mods(e));
        zoomTo(pinch.zoom * (Math.hypot(a!.x - b!.x, a!.y - b!.y) / pinch.dist), mid);
        return;
      }
    }
    gestures.move(at, mods(e));
  };
  const onPointerUp = (e: PointerEvent) => {
    clearTimeout(longPress);
    touches.delete(e.pointerId);
    if (pinch && touches.size < 2) pinch = null;
    gestures.up(local(e), mods(e));
    viewChanged();
  };
  const onWheel = (e: WheelEvent) => {
    e.preventDefault();
    const at = local(e);
    if (e.ctrlKey || e.metaKey) {
      zoomTo(editor.view.zoom * Math.exp(-e.deltaY / 300), at);
    } else {
      editor.setView({
        ...editor.view,
        scrollX: editor.view.scrollX - (e.shiftKey ? e.deltaY : e.deltaX) / editor.view.zoom,
        scrollY: editor.view.scrollY - (e.shiftKey ? 0 : e.deltaY) / editor.view.zoom,
      });
      viewChanged();
    }
  };
  const onDoubleClick = (e: MouseEvent) => {
    if (editor.viewMode) {
      const hit = editor.hitAt(toScene(local(e), editor.view), 6 / editor.view.zoom);
      if (hit?.link) followLink(hit.link, navigate);
      return;
    }
    const p = toScene(local(e), editor.view);
    const hit = editor.hitAt(p, 6 / editor.view.zoom);
    if (hit?.type === "text") return editText(hit.id, false);
    if (hit && !isLinear(hit) && hit.type !== "freedraw" && hit.type !== "image")
      return startText(centre(hit), hit);
    startText(p);
  };
  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    const files = [...(e.dataTransfer?.files ?? [])];
    const at = toScene(local(e), editor.view);
    const scenes = files.filter(
      (f) => !f.type.startsWith("image/") || f.name.endsWith(".excalidraw"),
    );
    const pictures = files.filter((f) => f.type.startsWith("image/"));
    if (pictures.length) void addImages(pictures, at);
    for (const f of scenes) void importFromFile(f);
  };

  const importFromFile = async (file: File) => {
    if (editor.viewMode)
      return showToast({ region: "notifications", text: IMPORT_ERRORS.viewMode });
    try {
      const imported = await importFile(file, await maxImageBytes());
      editor.batch(() => void placeElements(imported.elements, imported.files, "beside"));
      announce("Imported the diagram.");
    } catch (e) {
      showToast({
        region: "notifications",
        text: e instanceof ImportError ? e.message : IMPORT_ERRORS.unreadable,
      });
    }
  };

  /* Lifetime -------------------------------------------------------------------------------- */

  const active = () => document.activeElement === canvas || wrap.contains(document.activeElement);
  const onPageHide = () => void queue.flush(true);
  const onVisibility = () => {
    if (document.visibilityState === "hidden") void queue.flush(true);
  };
  const onBeforeUnload = (e: BeforeUnloadEvent) => {
    void queue.flush(true);
    if (queue.hasPending() || uploading() > 0) e.preventDefault();
  };
  const onLeave = (e: Event) => {
    void queue.flush(true);
    if (queue.hasPending() || uploading() > 0) e.preventDefault();
  };
  const copyListener = (e: ClipboardEvent) => onCopy(e, false);
  const cutListener = (e: ClipboardEvent) => onCopy(e, true);

  onMount(() => {
    resize();
    const observer = new ResizeObserver(resize);
    observer.observe(wrap);
    canvas.addEventListener("wheel", onWheel, { passive: false });
    window.addEventListener("pagehide", onPageHide);
    document.addEventListener("visibilitychange", onVisibility);
    window.addEventListener("beforeunload", onBeforeUnload);
    window.addEventListener(UNLOAD_EVENT, onLeave);
    document.addEventListener("copy", copyListener);
    document.addEventListener("cut", cutListener);
    document.addEventListener("paste", onPaste);
    canvas.focus({ preventScroll: true });
    onCleanup(() => {
      observer.disconnect();
      window.removeEventListener("pagehide", onPageHide);
      document.removeEventListener("visibilitychange", onVisibility);
      window.removeEventListener("beforeunload", onBeforeUnload);
      window.removeEventListener(UNLOAD_EVENT, onLeave);
      document.removeEventListener("copy", copyListener);
      document.removeEventListener("cut", cutListener);
      document.removeEventListener("paste", onPaste);
      cancelAnimationFrame(frame);
      writeView(props.diagram.id, editor.view);
      // Closing waits for running image uploads, then saves once more; a failed save is
      // retried a few times more in the background.
      void Promise.allSettled([...uploads]).then(() => queue.close());
    });
  });

  const dark = () => theme.resolved() === "dark";
  const statusLine = () => {
    const s = status();
    const text = statusText(s);
    return deviceStored() || s.kind === "saved"
      ? text
      : `${text}. Your edits are not stored on this device.`;
  };

  return (
    <div class="diagram-editor" classList={{ "diagram-dark": dark() }}>
      <header class="diagram-bar">
        <A class="diagram-back" href="/diagrams" aria-label="All diagrams" title="All diagrams">
          ←
        </A>
        <NameField id={props.diagram.id} name={name()} onRenamed={setName} />
        <p class="diagram-status" role="status" data-status={status().kind}>
          {statusLine()}
        </p>
        <div class="diagram-bar-actions">
          <button
            type="button"
            class="button small"
            onClick={() => editor.undo()}
            aria-label="Undo"
          >
            Undo
          </button>
          <button
            type="button"
            class="button small"
            onClick={() => editor.redo()}
            aria-label="Redo"
          >
            Redo
          </button>
          <button type="button" class="button small" onClick={() => setExportOpen(true)}>
            Export and import
          </button>
        </div>
      </header>
      <div class="diagram-body">
        <div class="diagram-toolbar" role="toolbar" aria-label="Tools">
          <For each={TOOL_LIST}>
            {(t) => (
              <button
                type="button"
                class="diagram-tool"
                aria-pressed={tool() === t.tool}
                title={`${t.title} — ${t.keys.join(", ").toUpperCase()}`}
                data-tool={t.tool}
                onClick={() => setTool(t.tool)}
              >
                <Dynamic component={TOOL_ICONS[t.tool]} size={18} aria-hidden="true" />
                <span class="visually-hidden">{t.title}</span>
              </button>
            )}
          </For>
          <button
            type="button"
            class="diagram-tool"
            aria-pressed={controls.toolLocked()}
            title="Keep tool active after drawing — Q"
            onClick={() => controls.toggleToolLock()}
          >
            <Dynamic
              component={controls.toolLocked() ? Lock : LockOpen}
              size={18}
              aria-hidden="true"
            />
            <span class="visually-hidden">Keep tool active after drawing</span>
          </button>
          <button
            type="button"
            class="diagram-tool"
            aria-pressed={controls.viewMode()}
            title="View mode — Alt+R"
            onClick={() => controls.toggleViewMode()}
          >
            <Eye size={18} aria-hidden="true" />
            <span class="visually-hidden">View mode</span>
          </button>
          <Show when={penUsed()}>
            <button
              type="button"
              class="diagram-tool"
              aria-pressed={penMode()}
              title="Pen mode: only the pen draws"
              onClick={() => setPenMode((v) => !v)}
            >
              <PenLine size={18} aria-hidden="true" />
              <span class="visually-hidden">Pen mode: only the pen draws</span>
            </button>
          </Show>
        </div>
        <div
          class="diagram-canvas-wrap"
          ref={wrap}
          onDragOver={(e) => e.preventDefault()}
          onDrop={onDrop}
        >
          <canvas
            ref={(el) => {
              canvas = el;
              canvasRegion(el);
            }}
            class="diagram-canvas"
            tabIndex={0}
            role="application"
            aria-label="Diagram canvas"
            aria-roledescription="drawing canvas"
            data-tick={tick()}
            onPointerDown={onPointerDown}
            onPointerMove={onPointerMove}
            onPointerUp={onPointerUp}
            onPointerCancel={onPointerUp}
            onDblClick={onDoubleClick}
            onContextMenu={(e) => {
              e.preventDefault();
              openMenu(local(e));
            }}
          />
          <Show when={textEdit()}>
            <textarea
              ref={(el) => {
                textarea = el;
                textRegion(el);
              }}
              class="diagram-textbox"
              aria-label="Diagram text"
              style={textStyle()}
              value={editor.byId.get(textEdit()!.id)?.text ?? ""}
              onInput={(e) => onTextInput(e.currentTarget.value)}
              onKeyDown={(e) => {
                if (e.key === "Escape" || (e.key === "Enter" && (e.ctrlKey || e.metaKey))) {
                  e.preventDefault();
                  commitText();
                }
              }}
              onBlur={() => commitText()}
            />
          </Show>
        </div>
        <PropertiesPanel editor={editor} tick={tick} swatches={STROKE_SWATCHES} />
      </div>
      <input
        ref={imageInput}
        type="file"
        accept="image/png,image/jpeg,image/gif,image/webp,image/svg+xml"
        multiple
        hidden
        onChange={(e) => {
          const files = [...(e.currentTarget.files ?? [])];
          e.currentTarget.value = "";
          void addImages(
            files,
            pendingImageAt ?? toScene({ x: size.w / 2, y: size.h / 2 }, editor.view),
          );
        }}
      />
      <Show when={menuAt()}>
        {(at) => (
          <ContextMenu
            x={at().x + canvas.getBoundingClientRect().left}
            y={at().y + canvas.getBoundingClientRect().top}
            items={menuItems()}
            onClose={() => {
              setMenuAt(null);
              canvas.focus({ preventScroll: true });
            }}
          />
        )}
      </Show>
      <Show when={exportOpen()}>
        <ExportDialog
          name={name()}
          editor={editor}
          images={images}
          onImport={(f) => void importFromFile(f)}
          onClose={() => {
            setExportOpen(false);
            canvas.focus({ preventScroll: true });
          }}
        />
      </Show>
    </div>
  );
}

export { clampZoom };
