import { appVersion, clientKind } from "../runtime";
import { currentRoute } from "../telemetry/route";

function randomHex(bytes: number): string {
  const buf = new Uint8Array(bytes);
  crypto.getRandomValues(buf);
  return Array.from(buf, (b) => b.toString(16).padStart(2, "0")).join("");
}

export function newTraceId(): string {
  return randomHex(16);
}

/** "00-<trace id>-<span id>-01" with a fresh span id. */
export function traceparent(traceId: string): string {
  return `00-${traceId}-${randomHex(8)}-01`;
}

/** The trace id inside a traceparent header. */
export function traceIdOf(header: string | null | undefined): string | undefined {
  const m = header ? /^00-([0-9a-f]{32})-[0-9a-f]{16}-[0-9a-f]{2}$/.exec(header) : null;
  return m ? m[1] : undefined;
}

export function baggage(): string {
  const route = currentRoute();
  let value = `app.version=${encodeURIComponent(appVersion)},client.kind=${clientKind}`;
  if (route) value += `,page.route=${encodeURIComponent(route)}`;
  return value;
}
