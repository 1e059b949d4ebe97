import { For } from "solid-js";

/**
 * A small line chart of one series: y from 0, labels under the first, middle and last points,
 * and the values in a table for assistive technology.
 */
export function LineChart(props: {
  title: string;
  points: { label: string; value: number }[];
  height?: number;
}) {
  const width = 600;
  const height = () => props.height ?? 180;
  const pad = { left: 32, right: 8, top: 10, bottom: 24 };
  const max = () => Math.max(1, ...props.points.map((p) => p.value));
  const x = (i: number) =>
    pad.left +
    (props.points.length <= 1
      ? 0
      : (i * (width - pad.left - pad.right)) / (props.points.length - 1));
  const y = (v: number) => pad.top + (1 - v / max()) * (height() - pad.top - pad.bottom);
  const path = () =>
    props.points
      .map((p, i) => `${i ? "L" : "M"}${x(i).toFixed(1)},${y(p.value).toFixed(1)}`)
      .join(" ");
  const labelled = () => {
    const n = props.points.length;
    return n ? [...new Set([0, Math.floor((n - 1) / 2), n - 1])] : [];
  };
  return (
    <figure class="fc-chart">
      <svg
        viewBox={`0 0 ${width} ${height()}`}
        height={height()}
        role="img"
        aria-label={props.title}
      >
        <line class="fc-chart-axis" x1={pad.left} x2={width - pad.right} y1={y(0)} y2={y(0)} />
        <text class="fc-chart-tick" x={pad.left - 6} y={y(max()) + 4} text-anchor="end">
          {max()}
        </text>
        <text class="fc-chart-tick" x={pad.left - 6} y={y(0) + 4} text-anchor="end">
          0
        </text>
        <path class="fc-chart-line" d={path()} />
        <For each={labelled()}>
          {(i) => (
            <text class="fc-chart-tick" x={x(i)} y={height() - 6} text-anchor="middle">
              {props.points[i].label}
            </text>
          )}
        </For>
      </svg>
      <figcaption class="sr-only">
        <table>
          <caption>{props.title}</caption>
          <tbody>
            <For each={props.points}>
              {(p) => (
                <tr>
                  <th scope="row">{p.label}</th>
                  <td>{p.value}</td>
                </tr>
              )}
            </For>
          </tbody>
        </table>
      </figcaption>
    </figure>
  );
}
