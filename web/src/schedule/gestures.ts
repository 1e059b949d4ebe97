/**
 * Touch swipes that step the calendar: mostly sideways (at least 1.5 × the vertical distance),
 * 80 px, or 32 px when faster than 0.11 px/ms. Leftwards is forward.
 */
export function swipeStep(dx: number, dy: number, ms: number): 1 | -1 | 0 {
  const ax = Math.abs(dx);
  if (ax < 1.5 * Math.abs(dy)) return 0;
  const fast = ms > 0 && ax / ms > 0.11;
  if (ax >= 80 || (fast && ax >= 32)) return dx < 0 ? 1 : -1;
  return 0;
}

/** How far the details sheet follows a vertical touch drag: downwards fully, upwards at 1/6. */
export function sheetOffset(dy: number): number {
  return dy >= 0 ? dy : dy / 6;
}

/** Whether a downward drag of the details sheet closes it: past 96 px, or 12 px when fast. */
export function sheetCloses(dy: number, ms: number): boolean {
  if (dy > 96) return true;
  return dy > 12 && ms > 0 && dy / ms > 0.11;
}
