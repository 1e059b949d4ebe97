import { createMemo, createSignal, For, Show } from "solid-js";
import { Temporal } from "temporal-polyfill";
import "./charts.css";
import { formatChartNumber } from "./format";
import {
  cellDelay,
  heatLevels,
  heatMove,
  heatWindow,
  monthLabels,
  weekdayLabels,
  type DayValue,
} from "./heatmap";

export interface HeatMapProps {
  name: string;
  days: { day: string; value: DayValue }[];
  /** The last live day (today in the account's zone). */
  end: string;
  weekStart: number;
  weeks?: number;
  range?: { min: number; max: number };
  format?: (value: DayValue) => string;
  boolean?: boolean;
  onOpen?: (day: string) => void;
  motion?: "full" | "subtle" | "off";
}

const CELL = 11;
const GAP = 3;
const LEFT = 30;
const TOP = 16;
const WEEKDAYS = ["", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"];

/** The year heat map (see index.ts for the contract). */
export function HeatMap(props: HeatMapProps) {
  const weeks = () => props.weeks ?? 53;
  const cells = createMemo(() => heatWindow(props.end, props.weekStart, weeks()));
  const live = createMemo(() => cells().filter((c) => !c.future).length);
  const byDay = createMemo(() => new Map(props.days.map((d) => [d.day, d.value])));
  const levels = createMemo(() =>
    heatLevels(
      cells().map((c) => (c.future ? undefined : byDay().get(c.day))),
      props.range,
    ),
  );
  const [selected, setSelected] = createSignal<number | undefined>();
  const reduced = () =>
    typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;
  const motion = () => (reduced() ? "off" : (props.motion ?? "full"));
  const valueText = (v: DayValue | undefined) =>
    v === undefined
      ? "no entry"
      : props.format
        ? props.format(v)
        : typeof v === "boolean"
          ? v
            ? "Yes"
            : "No"
          : formatChartNumber(v);
  const label = (i: number) => {
    const c = cells()[i]!;
    return `${c.day}: ${valueText(byDay().get(c.day))}`;
  };
  const width = () => LEFT + weeks() * (CELL + GAP);
  const height = TOP + 7 * (CELL + GAP);
  const onKey = (e: KeyboardEvent) => {
    const i = selected() ?? live() - 1;
    if (e.key === "Enter" && props.onOpen) {
      e.preventDefault();
      props.onOpen(cells()[i]!.day);
      return;
    }
    const next = heatMove(i, e.key, live());
    if (next !== i || e.key.startsWith("Arrow")) {
      e.preventDefault();
      setSelected(next);
    }
  };
  const tip = () => {
    const i = selected();
    if (i === undefined) return undefined;
    const c = cells()[i]!;
    return { c, text: `${WEEKDAYS[Temporal.PlainDate.from(c.day).dayOfWeek]}, ${label(i)}` };
  };

  return (
    <div class="qv-heat">
      <div class="qv-heat-scroll">
        <svg width={width()} height={height} aria-hidden="true">
          <For each={monthLabels(cells(), weeks())}>
            {(m) => (
              <text class="qv-heat-label" x={LEFT + m.column * (CELL + GAP)} y={10}>
                {m.text}
              </text>
            )}
          </For>
          <For each={weekdayLabels(props.weekStart)}>
            {(w) => (
              <text class="qv-heat-label" x={0} y={TOP + w.row * (CELL + GAP) + CELL - 2}>
                {w.text}
              </text>
            )}
          </For>
        </svg>
        <div
          class="qv-heat-grid"
          role="group"
          tabindex="0"
          aria-label={`${props.name} heat map, last ${weeks()} weeks. Use arrow keys to move between days.`}
          aria-describedby={undefined}
          style={{
            left: `${LEFT}px`,
            top: `${TOP}px`,
            width: `${weeks() * (CELL + GAP)}px`,
            height: `${7 * (CELL + GAP)}px`,
          }}
          onFocus={() => setSelected((s) => s ?? live() - 1)}
          onBlur={() => setSelected(undefined)}
          onKeyDown={onKey}
          onMouseLeave={() => setSelected(undefined)}
        >
          <For each={cells()}>
            {(c, i) => (
              <span
                class="qv-heat-cell"
                data-level={c.future ? "future" : String(levels()[i()])}
                data-day={c.day}
                classList={{ selected: selected() === i(), openable: !!props.onOpen && !c.future }}
                style={{
                  left: `${c.column * (CELL + GAP)}px`,
                  top: `${c.row * (CELL + GAP)}px`,
                  "animation-delay": `${cellDelay(c.column, c.row, motion())}ms`,
                  "animation-name": motion() === "off" ? "none" : undefined,
                }}
                onMouseEnter={() => !c.future && setSelected(i())}
                onClick={() => !c.future && props.onOpen?.(c.day)}
              />
            )}
          </For>
          <Show when={tip()}>
            {(t) => (
              <div
                class="qv-heat-tooltip"
                role="status"
                style={{
                  left: `${Math.min(Math.max(t().c.column * (CELL + GAP), 60), weeks() * (CELL + GAP) - 60)}px`,
                  top: `${t().c.row * (CELL + GAP) - 30}px`,
                }}
              >
                {t().text}
              </div>
            )}
          </Show>
        </div>
      </div>
      <div class="qv-heat-legend" aria-hidden="true">
        <Show
          when={props.boolean}
          fallback={
            <>
              <span>Less</span>
              <For each={[0, 1, 2, 3, 4]}>
                {(l) => <span class="qv-heat-cell swatch" data-level={String(l)} />}
              </For>
              <span>More</span>
            </>
          }
        >
          <span class="qv-heat-cell swatch" data-level="0" /> <span>No entry</span>
          <span class="qv-heat-cell swatch" data-level="-1" /> <span>No</span>
          <span class="qv-heat-cell swatch" data-level="4" /> <span>Yes</span>
        </Show>
      </div>
      <ul class="sr-only">
        <For
          each={cells()
            .map((c, i) => ({ c, i }))
            .filter((x) => !x.c.future && byDay().has(x.c.day))}
        >
          {(x) => <li>{label(x.i)}</li>}
        </For>
      </ul>
    </div>
  );
}
