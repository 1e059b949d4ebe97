import { Match, Switch, createResource } from "solid-js";
import { orUndefinedIfNotFound, displayMessage } from "../../lib/core/api/errors";
import { showToast } from "../../lib/core/shell/toasts";
import { loadDiagram } from "../data";
import { mergeElements, mergeUnknown, sameElements } from "../scene/merge";
import { readScene, SceneReadError } from "../scene/read";
import type { Scene } from "../scene/types";
import { dropUnsaved, readUnsaved, readView } from "../saving/deviceRecords";
import { DiagramEditor } from "../editor/DiagramEditor";
import { DiagramNotFound } from "./DiagramNotFound";
import "../commands";
import "../diagrams.css";

type Opened =
  | { kind: "missing" }
  | { kind: "damaged" }
  | {
      kind: "ready";
      diagram: NonNullable<Awaited<ReturnType<typeof loadDiagram>>>;
      scene: Scene;
      saveAtOnce: boolean;
    };

/**
 * Opening a diagram: the stored scene read with tombstones; an unsaved device record merged over
 * it (local over remote) and dropped when it adds nothing; the view from the device, else the
 * scene. A stored scene that cannot be read is never opened (an empty canvas would save over it).
 */
async function open(id: string): Promise<Opened> {
  const diagram = await orUndefinedIfNotFound(loadDiagram(id));
  if (!diagram) return { kind: "missing" };
  let scene: Scene;
  try {
    scene = readScene(diagram.scene, { tombstones: true, keepUnknown: true });
  } catch (e) {
    if (e instanceof SceneReadError) return { kind: "damaged" };
    throw e;
  }
  let saveAtOnce = false;
  const unsaved = readUnsaved(id);
  if (unsaved) {
    try {
      const local = readScene(unsaved, { tombstones: true, keepUnknown: true });
      const merged = mergeElements(local.elements, scene.elements);
      if (sameElements(merged, scene.elements)) {
        dropUnsaved(id);
      } else {
        scene = { ...scene, elements: merged, unknown: mergeUnknown(local.unknown, scene.unknown) };
        saveAtOnce = true;
      }
    } catch {
      showToast({
        region: "notifications",
        text: "The edits kept on this device could not be read, so the saved diagram is shown.",
      });
    }
  }
  scene.view = readView(id) ?? scene.view;
  return { kind: "ready", diagram, scene, saveAtOnce };
}

export function DiagramCanvasPage(props: { id: string }) {
  const [opened] = createResource(() => props.id, open);
  return (
    <Switch fallback={<div class="page" aria-busy="true" />}>
      <Match when={opened.error}>
        <div class="page">
          <h1>Diagram</h1>
          <p role="alert">Could not open the diagram: {displayMessage(opened.error)}</p>
        </div>
      </Match>
      <Match when={opened()?.kind === "missing"}>
        <DiagramNotFound />
      </Match>
      <Match when={opened()?.kind === "damaged"}>
        <div class="page diagram-damaged">
          <h1>This diagram can't be opened</h1>
          <p role="alert">
            What is stored for it could not be read, so it is not opened and nothing is saved over
            it.
          </p>
        </div>
      </Match>
      <Match when={opened()?.kind === "ready" && opened()}>
        {(o) => {
          const r = o() as Extract<Opened, { kind: "ready" }>;
          return <DiagramEditor diagram={r.diagram} scene={r.scene} saveAtOnce={r.saveAtOnce} />;
        }}
      </Match>
    </Switch>
  );
}
