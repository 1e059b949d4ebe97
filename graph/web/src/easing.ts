// CSS easing functions evaluated in the worker, for the theme wipe's edge: the keywords,
// cubic-bezier() and steps(); anything else is linear.

const keywords: Record<string, [number, number, number, number]> = {
  ease: [0.25, 0.1, 0.25, 1],
  "ease-in": [0.42, 0, 1, 1],
  "ease-out": [0, 0, 0.58, 1],
  "ease-in-out": [0.42, 0, 0.58, 1],
};

/** The cubic Bézier from (0,0) to (1,1) through (x1,y1), (x2,y2) at progress x, by bisection. */
function bezier(x1: number, y1: number, x2: number, y2: number, x: number): number {
  const at = (a: number, b: number, t: number) =>
    3 * a * t * (1 - t) * (1 - t) + 3 * b * t * t * (1 - t) + t * t * t;
  let lo = 0;
  let hi = 1;
  for (let k = 0; k < 40; k++) {
    const mid = (lo + hi) / 2;
    if (at(x1, x2, mid) < x) lo = mid;
    else hi = mid;
  }
  return at(y1, y2, (lo + hi) / 2);
}

/** The eased value of progress t (0..1) under one CSS easing text. */
export function ease(easing: string, t: number): number {
  const p = Math.min(1, Math.max(0, t));
  const text = easing.trim();
  const points = keywords[text];
  if (points) return bezier(...points, p);
  const cubic = /^cubic-bezier\(([^)]*)\)$/.exec(text);
  if (cubic) {
    const v = cubic[1].split(",").map(Number);
    if (v.length === 4 && v.every(Number.isFinite)) return bezier(v[0], v[1], v[2], v[3], p);
  }
  const steps = /^steps\(\s*(\d+)\s*(?:,\s*([\w-]+)\s*)?\)$/.exec(text);
  if (steps) {
    const n = Math.max(1, Number(steps[1]));
    const start = steps[2] === "start" || steps[2] === "jump-start";
    return Math.min(1, (start ? Math.ceil(p * n) : Math.floor(p * n)) / n);
  }
  return p;
}

/** Progress through a chain of easings, each applied to the previous one's output. */
export function easeAll(easings: readonly string[], t: number): number {
  return easings.reduce((v, e) => ease(e, v), Math.min(1, Math.max(0, t)));
}
