// Pure layout of the bar and line chart: y range and ticks, margins, bands,
// label thinning, bar and line geometry, tooltip placement. No DOM here, so
// every rule is tested as a table.

export interface YScale {
  min: number;
  max: number;
  step: number;
  ticks: number[];
}

const MANTISSAS_UP = [1, 2, 5, 10];

/** The nice number at or above `x`: mantissa 1, 2, 5 or 10. */
export function niceCeil(x: number): number {
  if (!(x > 0)) return 0;
  const exp = Math.floor(Math.log10(x));
  const base = 10 ** exp;
  const m = Number.parseFloat((x / base).toPrecision(12));
  const nice = MANTISSAS_UP.find((n) => m <= n + 1e-12) ?? 10;
  return nice * base;
}

/** The nearest nice number to `x`: mantissa below 1.5 → 1, below 3 → 2, below 7 → 5, else 10. */
export function niceRound(x: number): number {
  if (!(x > 0)) return 0;
  const exp = Math.floor(Math.log10(x));
  const base = 10 ** exp;
  const m = Number.parseFloat((x / base).toPrecision(12));
  const nice = m < 1.5 ? 1 : m < 3 ? 2 : m < 7 ? 5 : 10;
  return nice * base;
}

function clean(n: number): number {
  return Number.parseFloat(n.toPrecision(12));
}

/**
 * The y scale: from the smallest of 0, the values and the reference values
 * (or the given minimum) to the largest (or the given maximum); an empty range
 * is widened to [min, min + |min|] or [0, 1]. The step is (max − min) /
 * (ticks − 1), made nice: with given steps the first not smaller (else the
 * last), otherwise the nice range divided by (ticks − 1) and rounded nice.
 */
export function yScale(
  values: readonly (number | null | undefined)[],
  opts: { min?: number; max?: number; ticks?: number; steps?: readonly number[] } = {},
): YScale {
  const finite = values.filter((v): v is number => typeof v === "number" && Number.isFinite(v));
  let min = opts.min ?? Math.min(0, ...finite);
  let max = opts.max ?? (finite.length ? Math.max(...finite) : 0);
  if (max < min) [min, max] = [max, min];
  if (max === min) {
    if (min === 0) max = 1;
    else max = min + Math.abs(min);
  }
  const count = Math.max(2, opts.ticks ?? 5);
  const raw = (max - min) / (count - 1);
  let step: number;
  if (opts.steps && opts.steps.length) {
    step = opts.steps.find((s) => s >= raw - 1e-12) ?? opts.steps[opts.steps.length - 1]!;
  } else {
    step = niceRound(niceCeil(max - min) / (count - 1));
  }
  const first = Math.floor(min / step + 1e-9) * step;
  const last = Math.ceil(max / step - 1e-9) * step;
  const ticks: number[] = [];
  for (let t = first, i = 0; t <= last + step * 1e-9 && i < 1000; i++, t = first + i * step) {
    ticks.push(clean(t));
  }
  return { min: clean(first), max: clean(last), step, ticks };
}

export interface Frame {
  width: number;
  height: number;
  top: number;
  right: number;
  bottom: number;
  left: number;
  plotWidth: number;
  plotHeight: number;
  band: number;
}

/** Margins: top 10, right 8, left 8 + the widest tick label + 8, bottom 24 with x labels (4 without). */
export function frame(
  width: number,
  height: number,
  bands: number,
  widestTick: number,
  xLabels = true,
): Frame {
  const top = 10;
  const right = 8;
  const left = 8 + widestTick + 8;
  const bottom = xLabels ? 24 : 4;
  const plotWidth = Math.max(0, width - left - right);
  const plotHeight = Math.max(0, height - top - bottom);
  return {
    width,
    height,
    top,
    right,
    bottom,
    left,
    plotWidth,
    plotHeight,
    band: bands > 0 ? plotWidth / bands : plotWidth,
  };
}

/** Every k-th x label is shown, k the smallest so that the widest label plus 12 fits in k bands. */
export function labelEvery(band: number, widestLabel: number): number {
  if (band <= 0) return 1;
  return Math.max(1, Math.ceil((widestLabel + 12) / band - 1e-9));
}

/** The y position of a value in the plot. */
export function yOf(value: number, scale: YScale, f: Frame): number {
  const span = scale.max - scale.min || 1;
  return f.top + f.plotHeight * (1 - (value - scale.min) / span);
}

export interface BarRect {
  x: number;
  y: number;
  width: number;
  height: number;
  radius: number;
}

/**
 * The bar of series `s` (of `seriesCount` bar series) in band `i`: the bars
 * share min(band × 0.7, 56 × seriesCount) centred in the band, and grow from
 * the zero line (clamped into the range); corners round by min(2, w/2, h).
 */
export function barRect(
  i: number,
  s: number,
  seriesCount: number,
  value: number,
  scale: YScale,
  f: Frame,
): BarRect {
  const total = Math.min(f.band * 0.7, 56 * seriesCount);
  const width = total / seriesCount;
  const x = f.left + f.band * i + (f.band - total) / 2 + width * s;
  const zero = yOf(Math.min(Math.max(0, scale.min), scale.max), scale, f);
  const y = yOf(Math.min(Math.max(value, scale.min), scale.max), scale, f);
  const top = Math.min(zero, y);
  const height = Math.abs(zero - y);
  return { x, y: top, width, height, radius: Math.min(2, width / 2, height) };
}

/** The line's path through the band centres, broken at empty values. */
export function linePath(
  values: readonly (number | null | undefined)[],
  scale: YScale,
  f: Frame,
): string {
  let d = "";
  let pen = false;
  values.forEach((v, i) => {
    if (typeof v !== "number" || !Number.isFinite(v)) {
      pen = false;
      return;
    }
    const x = f.left + f.band * (i + 0.5);
    const y = yOf(v, scale, f);
    d += `${pen ? "L" : "M"}${round(x)},${round(y)}`;
    pen = true;
  });
  return d;
}

/** Dots are drawn when bands are at least 12 wide, or for the hovered point. */
export function showDot(band: number, hovered: boolean): boolean {
  return hovered || band >= 12;
}

/** The tooltip's centre, kept at least 56 px from either side. */
export function tooltipX(x: number, width: number): number {
  if (width <= 112) return width / 2;
  return Math.min(Math.max(x, 56), width - 56);
}

/** The band under a pointer x, or nothing outside the plot. */
export function bandAt(x: number, f: Frame, bands: number): number | undefined {
  if (x < f.left || x > f.left + f.plotWidth || bands === 0) return undefined;
  return Math.min(bands - 1, Math.floor((x - f.left) / f.band));
}

/** Entrance length: 900 ms, 300 in a subtle mode, none with motion off or reduced. */
export function entranceMs(motion: "full" | "subtle" | "off", reduced: boolean): number {
  if (reduced || motion === "off") return 0;
  return motion === "subtle" ? 300 : 900;
}

function round(n: number): number {
  return Math.round(n * 100) / 100;
}

/**
 * The right edge of reference line i's label plate: right-aligned at the plot's edge, moved
 * left past the plates of earlier lines less than 16 px away, so close labels never overlap.
 */
export function referenceLabelRight(
  plates: readonly { y: number; width: number }[],
  i: number,
  edge: number,
): number {
  let right = edge;
  for (let j = 0; j < i; j++) {
    if (Math.abs(plates[j]!.y - plates[i]!.y) < 16) {
      right = Math.min(right, referenceLabelRight(plates, j, edge) - plates[j]!.width - 6);
    }
  }
  return right;
}
