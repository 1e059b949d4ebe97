/**
 * Number entry: what people type in any common locale, turned into a number. Returns undefined
 * for "no value".
 */
export function parseNumberEntry(input: string): number | undefined {
  let s = input.replace(/[\s\u00a0\u202f]/g, "").replace(/\u2212/g, "-");
  if (s === "") return undefined;
  const lastComma = s.lastIndexOf(",");
  const lastDot = s.lastIndexOf(".");
  if (lastComma >= 0 && lastDot >= 0) {
    const decimal = lastComma > lastDot ? "," : ".";
    const grouping = decimal === "," ? "." : ",";
    s = s.split(grouping).join("").replace(decimal, ".");
  } else if (lastComma >= 0 || lastDot >= 0) {
    const mark = lastComma >= 0 ? "," : ".";
    const count = s.split(mark).length - 1;
    s = count > 1 ? s.split(mark).join("") : s.replace(mark, ".");
  }
  if (!/^[+-]?(\d+\.?\d*|\.\d+)$/.test(s)) return undefined;
  const n = Number(s);
  return Number.isFinite(n) ? n : undefined;
}

export interface StepperBounds {
  step: number;
  min?: number;
  max?: number;
}

/** One press of a stepper button: direction +1 or -1. */
export function stepValue(
  current: number | undefined,
  direction: 1 | -1,
  b: StepperBounds,
): number {
  if (current === undefined) return b.min ?? 0;
  let next = Math.round((current + direction * b.step) * 1e9) / 1e9;
  if (b.min !== undefined) next = Math.max(b.min, next);
  if (b.max !== undefined) next = Math.min(b.max, next);
  return next;
}

/** The on-screen keyboard a numeric field asks for. */
export function inputModeFor(b: StepperBounds): "numeric" | "decimal" | undefined {
  if (b.min === undefined || b.min < 0) return undefined;
  return Number.isInteger(b.step) ? "numeric" : "decimal";
}
