import { useNavigate } from "@solidjs/router";
import { For, Show, createSignal, type Accessor } from "solid-js";
import { followLink, safeLink } from "../scene/links";
import type { Editor } from "../engine/state";
import type { Element, FontFamily } from "../scene/types";
import * as act from "./actions";

/** "Properties": the style of the selection (or of what is drawn next) and the arrange actions. */
function LinkField(props: { editor: Editor; element: Element }) {
  const navigate = useNavigate();
  const [error, setError] = createSignal<string>();
  const save = (value: string) => {
    const v = value.trim();
    if (!v) {
      setError(undefined);
      if (props.element.link) props.editor.change(props.element.id, { link: null });
      return;
    }
    const link = safeLink(v);
    if (!link)
      return setError("Use an http(s) or mailto address, or an in-app path such as /notes.");
    setError(undefined);
    if (link !== props.element.link) props.editor.change(props.element.id, { link });
  };
  return (
    <div class="diagram-link">
      <label for="diagram-link-input">Link</label>
      <input
        id="diagram-link-input"
        type="url"
        value={props.element.link ?? ""}
        aria-invalid={error() ? true : undefined}
        aria-describedby={error() ? "diagram-link-error" : undefined}
        onChange={(e) => save(e.currentTarget.value)}
      />
      <Show when={error()}>
        <p id="diagram-link-error" class="field-error">
          {error()}
        </p>
      </Show>
      <Show when={props.element.link}>
        <button
          type="button"
          class="button small"
          onClick={() => followLink(props.element.link!, navigate)}
        >
          Open link
        </button>
      </Show>
    </div>
  );
}

export function PropertiesPanel(props: {
  editor: Editor;
  tick: Accessor<number>;
  swatches: string[];
}) {
  const ed = props.editor;
  const sel = () => (props.tick(), act.selected(ed));
  const first = () => sel()[0];
  const value = <K extends keyof Element>(k: K, fallback: Element[K]): Element[K] =>
    (first()?.[k] ?? fallback) as Element[K];
  const set = (
    patch: Partial<Element>,
    style: Partial<Editor["style"]> = patch as Partial<Editor["style"]>,
  ) => act.applyStyle(ed, patch, style);
  const hasText = () => sel().some((e) => e.type === "text") || ed.tool === "text";
  const hasArrow = () => sel().some((e) => e.type === "arrow") || ed.tool === "arrow";

  const Choice = (p: {
    label: string;
    options: [string, string][];
    current: string;
    pick: (v: string) => void;
  }) => (
    <fieldset class="diagram-choice">
      <legend>{p.label}</legend>
      <For each={p.options}>
        {([v, text]) => (
          <button
            type="button"
            class="button small"
            aria-pressed={p.current === v}
            onClick={() => p.pick(v)}
          >
            {text}
          </button>
        )}
      </For>
    </fieldset>
  );

  return (
    <aside class="diagram-panel" aria-label="Properties">
      <h2 class="diagram-panel-title">Properties</h2>
      <fieldset class="diagram-choice">
        <legend>Stroke</legend>
        <For each={props.swatches}>
          {(c) => (
            <button
              type="button"
              class="diagram-swatch"
              style={{ background: c }}
              aria-label={`Stroke ${c}`}
              aria-pressed={value("strokeColor", ed.style.strokeColor) === c}
              onClick={() => set({ strokeColor: c })}
            />
          )}
        </For>
      </fieldset>
      <fieldset class="diagram-choice">
        <legend>Background</legend>
        <For each={["transparent", "#ffc9c9", "#b2f2bb", "#a5d8ff", "#ffec99"]}>
          {(c) => (
            <button
              type="button"
              class="diagram-swatch"
              classList={{ "diagram-swatch-none": c === "transparent" }}
              style={{ background: c }}
              aria-label={`Background ${c}`}
              aria-pressed={value("backgroundColor", ed.style.backgroundColor) === c}
              onClick={() => set({ backgroundColor: c })}
            />
          )}
        </For>
      </fieldset>
      <Choice
        label="Fill"
        options={[
          ["hachure", "Hachure"],
          ["cross-hatch", "Cross-hatch"],
          ["solid", "Solid"],
        ]}
        current={value("fillStyle", ed.style.fillStyle)}
        pick={(v) => set({ fillStyle: v as Element["fillStyle"] })}
      />
      <Choice
        label="Stroke width"
        options={[
          ["1", "Thin"],
          ["2", "Bold"],
          ["4", "Extra bold"],
        ]}
        current={String(value("strokeWidth", ed.style.strokeWidth))}
        pick={(v) => set({ strokeWidth: Number(v) })}
      />
      <Choice
        label="Stroke style"
        options={[
          ["solid", "Solid"],
          ["dashed", "Dashed"],
          ["dotted", "Dotted"],
        ]}
        current={value("strokeStyle", ed.style.strokeStyle)}
        pick={(v) => set({ strokeStyle: v as Element["strokeStyle"] })}
      />
      <Choice
        label="Sloppiness"
        options={[
          ["0", "Architect"],
          ["1", "Artist"],
          ["2", "Cartoonist"],
        ]}
        current={String(value("roughness", ed.style.roughness))}
        pick={(v) => set({ roughness: Number(v) as 0 | 1 | 2 })}
      />
      <Choice
        label="Edges"
        options={[
          ["sharp", "Sharp"],
          ["round", "Round"],
        ]}
        current={first() ? (first()!.roundness ? "round" : "sharp") : ed.style.edges}
        pick={(v) =>
          set({ roundness: v === "round" ? { type: 3 } : null }, { edges: v as "round" | "sharp" })
        }
      />
      <Show when={hasArrow()}>
        <Choice
          label="Arrow type"
          options={[
            ["sharp", "Straight"],
            ["round", "Curved"],
            ["elbow", "Elbow"],
          ]}
          current={ed.style.arrowType}
          pick={(v) =>
            set(
              { elbowed: v === "elbow", roundness: v === "round" ? { type: 2 } : null },
              { arrowType: v as "sharp" },
            )
          }
        />
        <Choice
          label="Arrowheads"
          options={[
            ["arrow", "Arrow"],
            ["triangle", "Triangle"],
            ["bar", "Bar"],
            ["circle", "Dot"],
            ["none", "None"],
          ]}
          current={value("endArrowhead", ed.style.endArrowhead) ?? "none"}
          pick={(v) => set({ endArrowhead: v === "none" ? null : (v as "arrow") })}
        />
      </Show>
      <Show when={hasText()}>
        <Choice
          label="Font"
          options={[
            ["1", "Hand-drawn"],
            ["2", "Normal"],
            ["3", "Code"],
          ]}
          current={String(value("fontFamily", ed.style.fontFamily))}
          pick={(v) => set({ fontFamily: Number(v) as FontFamily })}
        />
        <Choice
          label="Font size"
          options={[
            ["16", "S"],
            ["20", "M"],
            ["28", "L"],
            ["36", "XL"],
          ]}
          current={String(value("fontSize", ed.style.fontSize))}
          pick={(v) => set({ fontSize: Number(v) })}
        />
        <Choice
          label="Text align"
          options={[
            ["left", "Left"],
            ["center", "Center"],
            ["right", "Right"],
          ]}
          current={value("textAlign", ed.style.textAlign) ?? "left"}
          pick={(v) => set({ textAlign: v as "left" })}
        />
      </Show>
      <label class="diagram-opacity">
        Opacity
        <input
          type="range"
          min="0"
          max="100"
          step="10"
          value={value("opacity", ed.style.opacity)}
          onInput={(e) => set({ opacity: Number(e.currentTarget.value) })}
        />
      </label>
      <Show when={sel().length === 1 && first()}>
        {(e) => <LinkField editor={ed} element={e()} />}
      </Show>
      <Show when={sel().length > 0}>
        <fieldset class="diagram-choice">
          <legend>Layers</legend>
          <button
            type="button"
            class="button small"
            onClick={() => ed.reorder(act.expandGroups(ed, ed.selection), "back")}
          >
            Send to back
          </button>
          <button
            type="button"
            class="button small"
            onClick={() => ed.reorder(act.expandGroups(ed, ed.selection), "backward")}
          >
            Send backward
          </button>
          <button
            type="button"
            class="button small"
            onClick={() => ed.reorder(act.expandGroups(ed, ed.selection), "forward")}
          >
            Bring forward
          </button>
          <button
            type="button"
            class="button small"
            onClick={() => ed.reorder(act.expandGroups(ed, ed.selection), "front")}
          >
            Bring to front
          </button>
        </fieldset>
        <Show when={sel().length > 1}>
          <fieldset class="diagram-choice">
            <legend>Arrange</legend>
            <button type="button" class="button small" onClick={() => act.align(ed, "left")}>
              Align left
            </button>
            <button type="button" class="button small" onClick={() => act.align(ed, "hcenter")}>
              Align horizontal centers
            </button>
            <button type="button" class="button small" onClick={() => act.align(ed, "right")}>
              Align right
            </button>
            <button type="button" class="button small" onClick={() => act.align(ed, "top")}>
              Align top
            </button>
            <button type="button" class="button small" onClick={() => act.align(ed, "vcenter")}>
              Align vertical centers
            </button>
            <button type="button" class="button small" onClick={() => act.align(ed, "bottom")}>
              Align bottom
            </button>
          </fieldset>
        </Show>
        <fieldset class="diagram-choice">
          <legend>Actions</legend>
          <button type="button" class="button small" onClick={() => act.duplicate(ed)}>
            Duplicate
          </button>
          <button type="button" class="button small" onClick={() => act.deleteSelection(ed)}>
            Delete
          </button>
          <Show when={sel().length > 1}>
            <button type="button" class="button small" onClick={() => act.group(ed)}>
              Group
            </button>
          </Show>
          <button
            type="button"
            class="button small"
            onClick={() => act.setLocked(ed, true, ed.selection)}
          >
            Lock
          </button>
        </fieldset>
      </Show>
    </aside>
  );
}
