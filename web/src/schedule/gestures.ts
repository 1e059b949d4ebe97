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
