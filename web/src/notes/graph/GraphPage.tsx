import { A, createAsync, useNavigate } from "@solidjs/router";
import {
  Show,
  createEffect,
  createMemo,
  createSignal,
  on,
  onCleanup,
  onMount,
  untrack,
} from "solid-js";
import PanelRightClose from "lucide-solid/icons/panel-right-close";
import PanelRightOpen from "lucide-solid/icons/panel-right-open";
import Play from "lucide-solid/icons/play";
import RefreshCw from "lucide-solid/icons/refresh-cw";
import Share2 from "lucide-solid/icons/share-2";
import Square from "lucide-solid/icons/square";
import {
  setSettingAt,
  settingAt,
  useSettings,
  useUpdateSettings,
} from "../../lib/core/prefs/preferences";
import { joinThemeTransition } from "../../lib/core/prefs/theme";
import { log } from "../../lib/core/telemetry/log";
import { noteTree } from "../data";
import { notesGraph } from "./data";
import {
  GraphController,
  graphWorkerUrl,
  prepareGraph,
  testGraph,
  type GeneratorName,
} from "./engine";
import { NoteList } from "./NoteList";
import { readPalette } from "./palette";
import { engineLook, readGraphSettings, type GraphSettings, type GraphView } from "./settings";
import { Segmented } from "./Segmented";
import { ShareFrame, ShareToolbar, createSharing } from "./sharing";
import { SidePanel, type NoteDetails, type PanelTab } from "./SidePanel";
import { hintText, setGraphOptions, type GraphSource, type LayoutName } from "./view";
import "./graph.css";

interface GraphNote {
  id: string;
  title: string;
  tags: string[];
  createdAt?: string;
  updatedAt?: string;
}

const perspectives = [
  { value: "2d", label: "2D" },
  { value: "3d", label: "3D" },
] as const;

/** The graph of linked notes (/notes/graph). */
export function GraphPage() {
  const navigate = useNavigate();
  const tree = createAsync(() => noteTree());
  const links = createAsync(() => notesGraph());
  const settings = useSettings();
  const updateSettings = useUpdateSettings();
  const graphSettings = createMemo(() => readGraphSettings(settingAt(settings(), "notes.graph")));

  const [view, setView] = createSignal<GraphView>(untrack(graphSettings).defaultView);
  createEffect(on(() => graphSettings().defaultView, setView, { defer: true }));
  const [layout, setLayout] = createSignal<LayoutName>("spring");
  const [regenerated, setRegenerated] = createSignal(0);
  const [testSize, setTestSize] = createSignal(0);
  const [generator, setGenerator] = createSignal<GeneratorName>("wiki");
  const [building, setBuilding] = createSignal(false);
  const [hovered, setHovered] = createSignal<string | null>(null);
  const [selected, setSelected] = createSignal<string | null>(null);
  const [panelOpen, setPanelOpen] = createSignal(true);
  const [tab, setTab] = createSignal<PanelTab>("info");
  const [controller, setController] = createSignal<GraphController>();
  const [area, setArea] = createSignal({ width: 0, height: 0 });

  const realNotes = (): GraphNote[] => tree.latest?.notes ?? [];
  /** The notes and links on show: the real ones, or a test graph of the chosen size. */
  const source = createMemo(() => {
    const size = testSize();
    if (size > 0) return { real: false, ...testGraph(size, generator(), regenerated()) };
    const data = links.latest;
    return {
      real: true,
      notes: realNotes(),
      edges: data?.edges ?? [],
      tagColors: data?.tagColors ?? [],
    };
  });
  const prepared = createMemo(() => {
    const s = source();
    return prepareGraph(s.notes, s.edges, s.tagColors);
  });
  const details = (id: string | null): NoteDetails | null => {
    if (id === null) return null;
    const s = source();
    const note = s.notes.find((n) => n.id === id);
    const node = prepared().nodes.find((n) => n.id === id);
    if (!note || !node) return null;
    return { ...note, degree: node.degree, real: s.real };
  };
  // A note that left the graph is no longer selected.
  createEffect(() => {
    const id = untrack(selected);
    if (id !== null && !prepared().nodes.some((n) => n.id === id)) setSelected(null);
  });

  const hasNotes = () => prepared().nodes.length > 0;
  const openNote = (id: string) => navigate(`/notes/${id}`);
  const saveSetting = <K extends keyof GraphSettings>(key: K, value: GraphSettings[K]) => {
    // A failed save is left alone here: the form shows the stored settings once they reload.
    void updateSettings((s) => setSettingAt(s, `notes.graph.${key}`, value)).catch(() => {});
  };

  let host!: HTMLDivElement;
  let canvas!: HTMLCanvasElement;
  const sharing = createSharing(controller, area);

  onMount(() => {
    const c = new GraphController({
      host,
      canvas,
      readPalette: () => readPalette(host),
      onBuilding: setBuilding,
      onOpen: (id) => setSelected(id),
      onHover: setHovered,
      label: "Graph",
      describedBy: ["notes-graph-hint"],
      workerUrl: graphWorkerUrl,
      joinThemeTransition: (applied) => joinThemeTransition(() => applied()),
      themeWipeRunning: () => document.documentElement.hasAttribute("data-theme-wipe"),
      warn: (message) => log.warn(message),
    });
    setController(c);
    const observer = new ResizeObserver(() =>
      setArea({ width: host.clientWidth, height: host.clientHeight }),
    );
    observer.observe(host);
    onCleanup(() => {
      observer.disconnect();
      c.destroy();
      setController(undefined);
    });
  });

  createEffect(() => {
    const c = controller();
    if (!c) return;
    const look = engineLook(graphSettings());
    c.setLite(look.lite);
    c.setEffects(look.effects);
  });
  createEffect(() => controller()?.setMode(view()));
  createEffect(() => controller()?.setLayout(layout(), graphSettings().nodeSize / 100));
  let shownWith: GraphSource | null = null;
  createEffect(() => {
    const c = controller();
    const graph = prepared();
    if (!c) return;
    const next = { size: testSize(), count: regenerated() };
    c.setGraph(graph, setGraphOptions(shownWith, next));
    shownWith = next;
  });

  const togglePlay = () => {
    const c = controller();
    if (!c) return;
    if (building()) c.skip();
    else c.play();
  };

  return (
    <div class="notes-graph-page" classList={{ "panel-closed": !panelOpen() }}>
      <h1 class="sr-only">Notes graph</h1>
      <div class="notes-graph-bar">
        <A href="/notes" class="notes-graph-back">
          ← Notes
        </A>
        <button
          type="button"
          class="button small"
          aria-expanded={panelOpen()}
          aria-controls="notes-graph-panel"
          onClick={() => setPanelOpen((o) => !o)}
        >
          <Show when={panelOpen()} fallback={<PanelRightOpen size={16} aria-hidden="true" />}>
            <PanelRightClose size={16} aria-hidden="true" />
          </Show>
          {panelOpen() ? "Hide graph panel" : "Show graph panel"}
        </button>
      </div>
      <div class="notes-graph-body">
        <div class="notes-graph-area">
          <div class="notes-graph-host" ref={host}>
            <canvas ref={canvas} class="notes-graph-canvas" />
          </div>
          <ShareFrame sharing={sharing} />
          <div class="notes-graph-toolbars">
            <div class="notes-graph-toolbar" role="toolbar" aria-label="Graph actions">
              <Segmented
                label="Graph perspective"
                name="notes-graph-perspective"
                options={perspectives}
                value={view()}
                onChange={setView}
                disabled={building()}
              />
              <button
                type="button"
                class="button small icon-only"
                aria-label={building() ? "Skip the build animation" : "Play the build animation"}
                title={building() ? "Skip the build animation" : "Play the build animation"}
                disabled={!hasNotes()}
                onClick={togglePlay}
              >
                <Show when={building()} fallback={<Play size={16} aria-hidden="true" />}>
                  <Square size={16} aria-hidden="true" />
                </Show>
              </button>
              <button
                type="button"
                class="button small icon-only"
                aria-label="Regenerate the graph"
                title="Regenerate the graph"
                disabled={building() || !hasNotes()}
                onClick={() => setRegenerated((n) => n + 1)}
              >
                <RefreshCw size={16} aria-hidden="true" />
              </button>
              <button
                type="button"
                class="button small icon-only"
                aria-label="Share the graph"
                title="Share the graph"
                aria-expanded={sharing.open()}
                onClick={() => sharing.start()}
              >
                <Share2 size={16} aria-hidden="true" />
              </button>
            </div>
            <ShareToolbar sharing={sharing} />
          </div>
          <p id="notes-graph-hint" class="notes-graph-hint">
            {hintText(building(), view())}
          </p>
          <Show when={!hasNotes() && testSize() === 0}>
            <p class="notes-graph-empty">No notes yet — create one to see it in the graph.</p>
          </Show>
          <Show when={source().real}>
            <NoteList
              notes={realNotes()}
              onOpen={openNote}
              onFocusNote={(id) => controller()?.highlight(id)}
            />
          </Show>
        </div>
        <Show when={panelOpen()}>
          <div id="notes-graph-panel" class="notes-graph-panel-column">
            <SidePanel
              tab={tab()}
              onTab={setTab}
              nodes={prepared().nodes.length}
              links={prepared().links.length}
              hovered={details(hovered())}
              selected={details(selected())}
              onOpenNote={openNote}
              onClearSelection={() => setSelected(null)}
              settings={graphSettings()}
              onSetting={saveSetting}
              layout={layout()}
              onLayout={setLayout}
              generator={generator()}
              onGenerator={setGenerator}
              testSize={testSize()}
              onTestSize={(n) => {
                setSelected(null);
                setTestSize(n);
              }}
              building={building()}
            />
          </div>
        </Show>
      </div>
    </div>
  );
}
