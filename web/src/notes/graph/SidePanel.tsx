// The side panel "Graph panel": the graph's counts and the hovered or selected note
// ("Information"), the graph settings and the test graph ("Settings").
import { For, Show, createSignal, type JSX } from "solid-js";
import { ToggleSwitch } from "../../ui/Switch";
import {
  NODE_SIZE_MAX,
  NODE_SIZE_MIN,
  NODE_SIZE_STEP,
  type GraphQuality,
  type GraphSettings,
} from "./settings";
import {
  TEST_SIZE_STEP,
  generators,
  layouts,
  parseTestSize,
  testSizes,
  type LayoutName,
} from "./view";
import type { GeneratorName } from "./engine";
import { Segmented } from "./Segmented";

export type PanelTab = "info" | "settings";

/** A note as the panel describes it. */
export interface NoteDetails {
  id: string;
  title: string;
  tags: string[];
  degree: number;
  createdAt?: string;
  updatedAt?: string;
  /** A real note (not a test graph's): it can be opened. */
  real: boolean;
}

export interface SidePanelProps {
  tab: PanelTab;
  onTab(tab: PanelTab): void;
  nodes: number;
  links: number;
  hovered: NoteDetails | null;
  selected: NoteDetails | null;
  onOpenNote(id: string): void;
  onClearSelection(): void;
  settings: GraphSettings;
  onSetting<K extends keyof GraphSettings>(key: K, value: GraphSettings[K]): void;
  layout: LayoutName;
  onLayout(layout: LayoutName): void;
  generator: GeneratorName;
  onGenerator(generator: GeneratorName): void;
  testSize: number;
  onTestSize(size: number): void;
  building: boolean;
}

const number = new Intl.NumberFormat();
const date = new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" });

function formatDate(iso: string | undefined): string | null {
  if (!iso) return null;
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? null : date.format(d);
}

const viewOptions = [
  { value: "3d", label: "3D" },
  { value: "2d", label: "2D" },
] as const;

const qualityOptions: { value: GraphQuality; label: string }[] = [
  { value: "fastest", label: "Fastest · lowest quality" },
  { value: "balanced", label: "Balanced" },
  { value: "best", label: "Best quality · slowest" },
  { value: "custom", label: "Custom" },
];

const effectSwitches: { key: keyof GraphSettings; label: string; description: string }[] = [
  {
    key: "gradientLines",
    label: "Gradient lines",
    description: "Connection lines blend the colors of the notes they join.",
  },
  {
    key: "animatedLines",
    label: "Animated lines",
    description:
      "Lines to the hovered note vibrate, and new links draw on from their older end. Works with or without Node highlights.",
  },
  {
    key: "nodeHighlights",
    label: "Node highlights",
    description: "The hovered ball glows, rings and swells, and its links light up.",
  },
  {
    key: "glowAllLines",
    label: "Glow every line",
    description:
      "Every line glows and vibrates all the time, not just the hovered note's. Needs Animated lines or Node highlights.",
  },
  {
    key: "floorGrid",
    label: "Floor grid",
    description: "The grid drawn on the floor under the 3D view.",
  },
  { key: "labels", label: "Labels", description: "Note titles drawn next to their nodes." },
  {
    key: "idleMotion",
    label: "Idle motion",
    description: "Nodes bob gently and the view slowly orbits while you are not interacting.",
  },
  {
    key: "buildAnimation",
    label: "Build animation",
    description:
      "Lets the play button grow the graph one node at a time. The graph never plays it on its own.",
  },
  {
    key: "hud",
    label: "Performance readout",
    description: "The frame-rate, memory and graph-size readout in the corner.",
  },
];

function NoteSection(props: {
  heading: string;
  note: NoteDetails;
  selected: boolean;
  onOpen(): void;
  onClear(): void;
}) {
  return (
    <section class="notes-graph-section" aria-labelledby="notes-graph-note-heading">
      <h3 id="notes-graph-note-heading">{props.heading}</h3>
      <p class="notes-graph-note-title">{props.note.title || "Untitled"}</p>
      <Show when={props.note.tags.length > 0}>
        <ul class="notes-graph-tags" aria-label="Tags">
          <For each={props.note.tags}>{(tag) => <li>{tag}</li>}</For>
        </ul>
      </Show>
      <dl class="notes-graph-facts">
        <dt>Links</dt>
        <dd>{number.format(props.note.degree)}</dd>
        <Show when={formatDate(props.note.createdAt)}>
          {(d) => (
            <>
              <dt>Created</dt>
              <dd>{d()}</dd>
            </>
          )}
        </Show>
        <Show when={formatDate(props.note.updatedAt)}>
          {(d) => (
            <>
              <dt>Updated</dt>
              <dd>{d()}</dd>
            </>
          )}
        </Show>
      </dl>
      <div class="row">
        <Show when={props.note.real}>
          <button type="button" class="button small primary" onClick={() => props.onOpen()}>
            Open note
          </button>
        </Show>
        <Show when={props.selected}>
          <button type="button" class="button small" onClick={() => props.onClear()}>
            Clear
          </button>
        </Show>
      </div>
    </section>
  );
}

function Information(props: SidePanelProps) {
  const shown = () =>
    props.hovered
      ? { heading: "Hovered note", note: props.hovered }
      : props.selected
        ? { heading: "Selected note", note: props.selected }
        : null;
  return (
    <>
      <section class="notes-graph-section">
        <h3>Graph</h3>
        <dl class="notes-graph-facts">
          <dt>Notes</dt>
          <dd>{number.format(props.nodes)}</dd>
          <dt>Links</dt>
          <dd>{number.format(props.links)}</dd>
        </dl>
      </section>
      <Show
        when={shown()}
        fallback={
          <p class="muted">Hover a node to see its details, or click one to keep them here.</p>
        }
      >
        {(s) => (
          <NoteSection
            heading={s().heading}
            note={s().note}
            selected={props.selected !== null && s().note.id === props.selected.id}
            onOpen={() => props.onOpenNote(s().note.id)}
            onClear={() => props.onClearSelection()}
          />
        )}
      </Show>
    </>
  );
}

function Field(props: { id: string; label: string; description: string; children: JSX.Element }) {
  return (
    <div class="field" role="group" aria-labelledby={`${props.id}-label`}>
      <span id={`${props.id}-label`} class="notes-graph-field-label">
        {props.label}
      </span>
      <p class="field-description">{props.description}</p>
      {props.children}
    </div>
  );
}

function Settings(props: SidePanelProps) {
  const [amount, setAmount] = createSignal("");
  const submitAmount = (e: Event) => {
    e.preventDefault();
    const n = parseTestSize(amount());
    if (n !== null) props.onTestSize(n);
  };
  return (
    <>
      <section class="notes-graph-section">
        <Field
          id="notes-graph-view"
          label="Default view"
          description="The perspective the graph opens on."
        >
          <Segmented
            name="notes-graph-default-view"
            options={viewOptions}
            value={props.settings.defaultView}
            onChange={(v) => props.onSetting("defaultView", v)}
          />
        </Field>
        <Field
          id="notes-graph-quality"
          label="Quality"
          description="Fastest turns every effect off for the smoothest frame rate; Best turns them all on; Balanced keeps the main look without idle motion; Custom picks effects one by one."
        >
          <select
            aria-labelledby="notes-graph-quality-label"
            value={props.settings.quality}
            onChange={(e) => props.onSetting("quality", e.currentTarget.value as GraphQuality)}
          >
            <For each={qualityOptions}>{(q) => <option value={q.value}>{q.label}</option>}</For>
          </select>
        </Field>
        <Field
          id="notes-graph-node-size"
          label="Node size"
          description={`How big the node circles are, from ${NODE_SIZE_MIN}% to ${NODE_SIZE_MAX}% of the standard size.`}
        >
          <div class="notes-graph-slider">
            <input
              type="range"
              aria-labelledby="notes-graph-node-size-label"
              min={NODE_SIZE_MIN}
              max={NODE_SIZE_MAX}
              step={NODE_SIZE_STEP}
              value={props.settings.nodeSize}
              onChange={(e) => props.onSetting("nodeSize", Number(e.currentTarget.value))}
            />
            <output>{props.settings.nodeSize}%</output>
          </div>
        </Field>
        <Show when={props.settings.quality === "custom"}>
          <For each={effectSwitches}>
            {(s) => (
              <ToggleSwitch
                id={`notes-graph-${s.key}`}
                label={s.label}
                description={s.description}
                checked={props.settings[s.key] === true}
                onChange={(on) => props.onSetting(s.key, on)}
              />
            )}
          </For>
        </Show>
      </section>
      <section class="notes-graph-section" aria-labelledby="notes-graph-test-heading">
        <h3 id="notes-graph-test-heading">Test graph</h3>
        <label class="field">
          <span class="notes-graph-field-label">Layout</span>
          <select
            value={props.layout}
            onChange={(e) => props.onLayout(e.currentTarget.value as LayoutName)}
          >
            <For each={layouts}>{(l) => <option value={l.value}>{l.label}</option>}</For>
          </select>
        </label>
        <label class="field">
          <span class="notes-graph-field-label">Fake graph link generation</span>
          <select
            value={props.generator}
            onChange={(e) => props.onGenerator(e.currentTarget.value as GeneratorName)}
          >
            <For each={generators}>{(g) => <option value={g.value}>{g.label}</option>}</For>
          </select>
        </label>
        <div class="notes-graph-sizes" role="group" aria-label="Test graph size">
          <For each={testSizes}>
            {(size) => (
              <button
                type="button"
                class="button small"
                aria-pressed={props.testSize === size}
                disabled={props.building}
                onClick={() => props.onTestSize(size)}
              >
                {size === 0 ? "real" : String(size)}
              </button>
            )}
          </For>
          <button
            type="button"
            class="button small"
            disabled={props.building}
            onClick={() => props.onTestSize(props.testSize + TEST_SIZE_STEP)}
          >
            +{TEST_SIZE_STEP}
          </button>
        </div>
        <form class="notes-graph-amount" onSubmit={submitAmount}>
          <label>
            <span class="notes-graph-field-label">Custom amount</span>
            <input
              inputmode="numeric"
              value={amount()}
              onInput={(e) => setAmount(e.currentTarget.value)}
            />
          </label>
          <button type="submit" class="button small" disabled={props.building}>
            Set
          </button>
        </form>
      </section>
    </>
  );
}

export function SidePanel(props: SidePanelProps) {
  const tabs: { id: PanelTab; label: string }[] = [
    { id: "info", label: "Information" },
    { id: "settings", label: "Settings" },
  ];
  const onKey = (e: KeyboardEvent) => {
    if (e.key !== "ArrowLeft" && e.key !== "ArrowRight") return;
    e.preventDefault();
    const next = props.tab === "info" ? "settings" : "info";
    props.onTab(next);
    document.getElementById(`notes-graph-tab-${next}`)?.focus();
  };
  return (
    <aside class="notes-graph-panel" aria-label="Graph panel">
      <div class="notes-graph-tabs" role="tablist" aria-label="Graph panel" onKeyDown={onKey}>
        <For each={tabs}>
          {(t) => (
            <button
              type="button"
              role="tab"
              id={`notes-graph-tab-${t.id}`}
              aria-selected={props.tab === t.id}
              aria-controls="notes-graph-tabpanel"
              tabindex={props.tab === t.id ? 0 : -1}
              onClick={() => props.onTab(t.id)}
            >
              {t.label}
            </button>
          )}
        </For>
      </div>
      <div
        id="notes-graph-tabpanel"
        role="tabpanel"
        aria-labelledby={`notes-graph-tab-${props.tab}`}
        class="notes-graph-tabpanel"
      >
        <Show when={props.tab === "info"} fallback={<Settings {...props} />}>
          <Information {...props} />
        </Show>
      </div>
    </aside>
  );
}
