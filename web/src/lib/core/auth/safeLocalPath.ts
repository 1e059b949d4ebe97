/**
 * A path that stays on this origin, normalised, or the fallback. Refuses anything that is not a
 * string starting with "/", contains a backslash, or resolves to another origin (so "//host/x"
 * and addresses with a scheme never get through).
 */
export function safeLocalPath(value: unknown, fallback = "/"): string {
  if (typeof value !== "string" || !value.startsWith("/") || value.includes("\\")) return fallback;
  const base = "http://placeholder.invalid";
  let url: URL;
  try {
    url = new URL(value, base);
  } catch {
    return fallback;
  }
  if (url.origin !== base) return fallback;
  return url.pathname + url.search + url.hash;
}

/** "/login", or "/login?next=<path>" unless the path is "/" or the sign-in page itself. */
export function signInPath(path: string): string {
  const p = path.split(/[?#]/)[0];
  if (
    p === "/" ||
    p === "" ||
    p.toLowerCase() === "/login" ||
    p.toLowerCase().startsWith("/login/")
  )
    return "/login";
  return `/login?next=${encodeURIComponent(path)}`;
}

/** Sends the whole page to the sign-in page when the service ends the session. */
export function sessionEndedTarget(address: {
  pathname: string;
  search: string;
  hash: string;
}): string {
  if (address.pathname.toLowerCase() === "/login")
    return address.pathname + address.search + address.hash;
  if (address.pathname === "/" && address.search === "" && address.hash === "") return "/login";
  return `/login?next=${encodeURIComponent(address.pathname + address.search + address.hash)}`;
}
