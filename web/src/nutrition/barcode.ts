/** The digits of a typed barcode (spaces and hyphens dropped) when they are a valid code. */
export function checkedBarcode(typed: string): string | undefined {
  const digits = typed.replace(/[\s-]/g, "");
  if (!/^(\d{8}|\d{12,14})$/.test(digits)) return undefined;
  if (gs1CheckOk(digits)) return digits;
  if (digits.length === 8 && upcEOk(digits)) return digits;
  return undefined;
}

export function gs1CheckOk(d: string): boolean {
  let sum = 0;
  for (let i = 0; i < d.length - 1; i++) {
    sum += Number(d[d.length - 2 - i]) * (i % 2 === 0 ? 3 : 1);
  }
  return (10 - (sum % 10)) % 10 === Number(d[d.length - 1]);
}

/** A UPC-E code whose expanded UPC-A has a valid check digit. */
function upcEOk(e: string): boolean {
  if (e[0] !== "0" && e[0] !== "1") return false;
  const m = e.slice(1, 7);
  const last = m[5]!;
  const body =
    last <= "2"
      ? m.slice(0, 2) + last + "0000" + m.slice(2, 5)
      : last === "3"
        ? m.slice(0, 3) + "00000" + m.slice(3, 5)
        : last === "4"
          ? m.slice(0, 4) + "00000" + m[4]
          : m.slice(0, 5) + "0000" + last;
  return gs1CheckOk(e[0] + body + e[7]);
}
