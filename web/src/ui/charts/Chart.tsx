import {
  createEffect,
  createMemo,
  createSignal,
  For,
  on,
  onCleanup,
  onMount,
  Show,
} from "solid-js";
import "./charts.css";
import { formatChartNumber } from "./format";
import {
  bandAt,
  barRect,
  entranceMs,
  frame,
  labelEvery,
  linePath,
  referenceLabelRight,
  showDot,
  tooltipX,
  yOf,
  yScale,
} from "./layout";

export interface ChartSeries {
  name: string;
  kind: "bar" | "line";
  values: (number | null | undefined)[];
  faint?: boolean[];
}

export interface ChartReference {
  value: number;
  label: string;
}

export interface ChartProps {
  label: string;
  labels: string[];
  series: ChartSeries[];
  references?: ChartReference[];
  height?: number;
  min?: number;
  max?: number;
  ticks?: number;
  steps?: number[];
  format?: (value: number) => string;
  tooltip?: (index: number) => string;
  axes?: boolean;
  grid?: boolean;
  motion?: "full" | "subtle" | "off";
}

let measureCanvas: CanvasRenderingContext2D | null | undefined;
/** The text's width at the chart's 11 px label size. */
function textWidth(text: string): number {
  if (measureCanvas === undefined) {
    measureCanvas =
      typeof document !== "undefined" ? document.createElement("canvas").getContext("2d") : null;
    if (measureCanvas) measureCanvas.font = "11px system-ui, sans-serif";
  }
  return measureCanvas ? measureCanvas.measureText(text).width : text.length * 6.5;
}

/** The shared bar and line chart (see index.ts for the contract). */
export function Chart(props: ChartProps) {
  let box: HTMLDivElement | undefined;
  const [width, setWidth] = createSignal(480);
  const [hover, setHover] = createSignal<number | undefined>();
  const [ready, setReady] = createSignal(false);
  const [run, setRun] = createSignal(0);
  const format = (v: number) => (props.format ?? formatChartNumber)(v);
  const axes = () => props.axes !== false;
  const height = () => props.height ?? 160;
  const reduced = () =>
    typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;
  const duration = () => entranceMs(props.motion ?? "full", reduced());

  const scale = createMemo(() =>
    yScale(
      [...props.series.flatMap((s) => s.values), ...(props.references ?? []).map((r) => r.value)],
      { min: props.min, max: props.max, ticks: props.ticks, steps: props.steps },
    ),
  );
  const tickTexts = createMemo(() => scale().ticks.map((t) => format(t)));
  const f = createMemo(() =>
    frame(
      width(),
      height(),
      props.labels.length,
      axes() ? Math.max(0, ...tickTexts().map(textWidth)) : 0,
      axes(),
    ),
  );
  const every = createMemo(() => labelEvery(f().band, Math.max(0, ...props.labels.map(textWidth))));
  const bars = createMemo(() => props.series.filter((s) => s.kind === "bar"));
  const text = (i: number) =>
    props.tooltip?.(i) ??
    [
      props.labels[i] ?? "",
      ...props.series.map((s) => {
        const v = s.values[i];
        return `${s.name}: ${typeof v === "number" ? format(v) : "—"}`;
      }),
    ].join("\n");

  // Redraw (replay the entrance) on size, theme and data changes.
  let timer: ReturnType<typeof setTimeout> | undefined;
  const replay = () => {
    setReady(false);
    setRun((n) => n + 1);
    clearTimeout(timer);
    timer = setTimeout(() => setReady(true), duration());
  };
  onMount(() => {
    if (!box) return;
    setWidth(box.clientWidth || 480);
    const observer = new ResizeObserver(() => {
      const w = box!.clientWidth;
      if (w && Math.abs(w - width()) > 1) setWidth(w);
    });
    observer.observe(box);
    const theme = new MutationObserver(replay);
    theme.observe(document.documentElement, {
      attributes: true,
      attributeFilter: ["data-theme", "class"],
    });
    replay();
    onCleanup(() => {
      observer.disconnect();
      theme.disconnect();
      clearTimeout(timer);
    });
  });
  createEffect(on(() => [props.series, props.labels, width()], replay, { defer: true }));

  const onMove = (e: PointerEvent) => {
    if (!ready()) return;
    const rect = (e.currentTarget as SVGSVGElement).getBoundingClientRect();
    setHover(bandAt(e.clientX - rect.left, f(), props.labels.length));
  };

  return (
    <div
      class="qv-chart"
      ref={box}
      style={{ "--qv-chart-ms": `${duration()}ms` }}
      data-ready={ready() ? "" : undefined}
    >
      <Show when={run()} keyed>
        <svg
          width={width()}
          height={height()}
          role="img"
          aria-label={props.label}
          onPointerMove={onMove}
          onPointerLeave={() => setHover(undefined)}
          classList={{ animate: duration() > 0 }}
        >
          <Show when={hover() !== undefined}>
            <rect
              class="qv-chart-hover"
              x={f().left + f().band * hover()!}
              y={f().top}
              width={f().band}
              height={f().plotHeight}
            />
          </Show>
          <For each={scale().ticks}>
            {(t, i) => (
              <g>
                <Show when={props.grid !== false}>
                  <line
                    class="qv-chart-grid"
                    x1={f().left}
                    x2={f().left + f().plotWidth}
                    y1={yOf(t, scale(), f())}
                    y2={yOf(t, scale(), f())}
                    pathLength={1}
                  />
                </Show>
                <Show when={axes()}>
                  <text
                    class="qv-chart-tick"
                    x={f().left - 8}
                    y={yOf(t, scale(), f())}
                    text-anchor="end"
                    dominant-baseline="middle"
                    style={{ "animation-delay": `calc(var(--qv-chart-ms) * ${0.1 + i() * 0.05})` }}
                  >
                    {tickTexts()[i()]}
                  </text>
                </Show>
              </g>
            )}
          </For>
          <For each={bars()}>
            {(s, si) => (
              <For each={s.values}>
                {(v, i) => (
                  <Show when={typeof v === "number"}>
                    {(() => {
                      const r = () => barRect(i(), si(), bars().length, v as number, scale(), f());
                      return (
                        <rect
                          class="qv-chart-bar"
                          classList={{ faint: !!s.faint?.[i()] }}
                          x={r().x}
                          y={r().y}
                          width={r().width}
                          height={r().height}
                          rx={r().radius}
                          style={{
                            "transform-origin": `0 ${yOf(Math.min(Math.max(0, scale().min), scale().max), scale(), f())}px`,
                            "animation-delay": `calc(var(--qv-chart-ms) * ${(0.4 * i()) / Math.max(1, s.values.length)})`,
                          }}
                        />
                      );
                    })()}
                  </Show>
                )}
              </For>
            )}
          </For>
          <For each={props.series.filter((s) => s.kind === "line")}>
            {(s) => (
              <g class="qv-chart-line">
                <path d={linePath(s.values, scale(), f())} />
                <For each={s.values}>
                  {(v, i) => (
                    <Show when={typeof v === "number" && showDot(f().band, hover() === i())}>
                      <circle
                        cx={f().left + f().band * (i() + 0.5)}
                        cy={yOf(v as number, scale(), f())}
                        r={hover() === i() ? 4.5 : 2.5}
                      />
                    </Show>
                  )}
                </For>
              </g>
            )}
          </For>
          <For each={props.references ?? []}>
            {(ref, i) => {
              const y = () => yOf(ref.value, scale(), f());
              const w = () => textWidth(ref.label) + 8;
              const right = () =>
                referenceLabelRight(
                  (props.references ?? []).map((r) => ({
                    y: yOf(r.value, scale(), f()),
                    width: textWidth(r.label) + 8,
                  })),
                  i(),
                  f().left + f().plotWidth,
                );
              return (
                <g class="qv-chart-ref">
                  <line x1={f().left} x2={f().left + f().plotWidth} y1={y()} y2={y()} />
                  <rect x={right() - w()} y={y() - 16} width={w()} height={14} rx={3} />
                  <text x={right() - 4} y={y() - 9} text-anchor="end" dominant-baseline="middle">
                    {ref.label}
                  </text>
                </g>
              );
            }}
          </For>
          <Show when={axes()}>
            <For each={props.labels}>
              {(label, i) => (
                <Show when={i() % every() === 0}>
                  <text
                    class="qv-chart-x"
                    x={f().left + f().band * (i() + 0.5)}
                    y={height() - 8}
                    text-anchor="middle"
                    style={{
                      "animation-delay": `calc(var(--qv-chart-ms) * ${0.2 + (0.4 * i()) / Math.max(1, props.labels.length)})`,
                    }}
                  >
                    {label}
                  </text>
                </Show>
              )}
            </For>
          </Show>
        </svg>
      </Show>
      <Show when={hover() !== undefined}>
        <div
          class="qv-chart-tooltip"
          role="presentation"
          style={{ left: `${tooltipX(f().left + f().band * (hover()! + 0.5), width())}px` }}
        >
          {text(hover()!)}
        </div>
      </Show>
      <ul class="sr-only">
        <For each={props.labels}>{(_, i) => <li>{text(i())}</li>}</For>
      </ul>
    </div>
  );
}
