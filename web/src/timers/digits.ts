/**
 * The quick-start digit field: up to six digits typed from the right as HHMMSS. Minutes and
 * seconds above 59 are taken as they are.
 */
export const maxDigits = 6;

/** Appends typed or pasted text's digits, keeping the last six and dropping leading zeros. */
export function typeDigits(digits: string, typed: string): string {
  const all = (digits + typed.replace(/\D/g, "")).replace(/^0+/, "");
  return all.slice(-maxDigits);
}

export function removeDigit(digits: string): string {
  return digits.slice(0, -1);
}

/** The field's seconds: HH × 3600 + MM × 60 + SS. */
export function digitsSeconds(digits: string): number {
  const d = digits.padStart(maxDigits, "0");
  return Number(d.slice(0, 2)) * 3600 + Number(d.slice(2, 4)) * 60 + Number(d.slice(4, 6));
}

/** The shown "HH:MM:SS" split into the dimmed untyped part and the typed part. */
export function digitsDisplay(digits: string): { untyped: string; typed: string } {
  const d = digits.padStart(maxDigits, "0");
  const shown = `${d.slice(0, 2)}:${d.slice(2, 4)}:${d.slice(4, 6)}`;
  // Typed digits are the last `digits.length`; count display characters from the right.
  let typedChars = 0;
  let seen = 0;
  for (let i = shown.length - 1; i >= 0 && seen < digits.length; i--) {
    typedChars++;
    if (shown[i] !== ":") seen++;
  }
  return {
    untyped: shown.slice(0, shown.length - typedChars),
    typed: shown.slice(shown.length - typedChars),
  };
}

/** "HH:MM:SS" of a number of seconds, for the empty field's dimmed default. */
export function secondsDisplay(seconds: number): string {
  const s = Math.max(0, Math.round(seconds));
  const p = (n: number) => String(n).padStart(2, "0");
  return `${p(Math.min(99, Math.floor(s / 3600)))}:${p(Math.floor((s % 3600) / 60))}:${p(s % 60)}`;
}
