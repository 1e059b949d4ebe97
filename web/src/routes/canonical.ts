/**
 * Paths match the route table case-insensitively: a path is rewritten so that its static
 * segments take the spelling of the pattern they match, while parameter values keep theirs.
 */
export function canonicalise(patterns: readonly string[], pathname: string): string {
  const segments = pathname.split("/").slice(1);
  for (const pattern of patterns) {
    const parts = pattern.split("/").slice(1);
    const out: string[] = [];
    let ok = true;
    for (let i = 0; i < parts.length; i++) {
      const part = parts[i];
      if (part.startsWith("*")) {
        out.push(...segments.slice(i));
        break;
      }
      const seg = segments[i];
      if (seg === undefined) {
        ok = part === "" && i === parts.length - 1;
        break;
      }
      if (part.startsWith(":")) out.push(seg);
      else if (part.toLowerCase() === seg.toLowerCase()) out.push(part);
      else {
        ok = false;
        break;
      }
      if (i === parts.length - 1 && segments.length > parts.length) {
        const rest = segments.slice(parts.length);
        if (!(rest.length === 1 && rest[0] === "")) ok = false;
        else out.push("");
      }
    }
    if (ok) return `/${out.join("/")}`;
  }
  return pathname;
}
