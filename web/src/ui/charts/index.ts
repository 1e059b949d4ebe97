/**
 * Shared charts: one SVG bar and line chart, and the year heat map. No chart
 * library; the layout rules are pure functions in layout.ts and heatmap.ts.
 *
 * <Chart> props (ChartProps):
 *   labels: string[]                      one band per label, left to right
 *   series: ChartSeries[]                 { name, kind: "bar" | "line", values: (number | null)[], faint?: boolean[] }
 *   references?: { value, label }[]       dashed lines across the plot with a label plate
 *   height?: number                       160 by default (width follows the container)
 *   min?, max?: number                    fixed y range ends (else from 0, values and references)
 *   ticks?: number                        tick count, 5 by default
 *   steps?: number[]                      allowed tick steps, ascending (e.g. nice durations)
 *   format?: (value) => string            tick and tooltip value text (default: 2 decimals, grouped)
 *   tooltip?: (index) => string           the band's tooltip and hidden-list text
 *   axes?: boolean, grid?: boolean        show x labels / tick labels, grid lines (both on)
 *   motion?: "full" | "subtle" | "off"    entrance (none when the user prefers reduced motion)
 *   label: string                         the chart's accessible name
 *
 * <HeatMap> props (HeatMapProps):
 *   name: string, days: { day, value }[], end: string (last live day), weekStart: 1–7,
 *   weeks?: number (53), range?: { min, max }, format?: (value) => string,
 *   boolean?: boolean (legend "No entry", "No", "Yes"), onOpen?: (day) => void (click or Enter),
 *   motion?: "full" | "subtle" | "off"
 */
export { Chart } from "./Chart";
export type { ChartProps, ChartSeries, ChartReference } from "./Chart";
export { HeatMap } from "./HeatMap";
export type { HeatMapProps } from "./HeatMap";
export { yScale, frame, labelEvery, barRect, linePath, tooltipX, entranceMs } from "./layout";
export {
  heatWindow,
  heatLevels,
  monthLabels,
  weekdayLabels,
  heatMove,
  cellDelay,
  weekStartOf,
} from "./heatmap";
