import { onCLS, onFCP, onINP, onLCP, onTTFB, type Metric } from "web-vitals";
import { ApiRequestError, isQuiet } from "../api/errors";
import { setFailureReporter } from "../api/client";
import { sessionToken } from "../api/token";
import { appVersion, isDesktop } from "../runtime";
import { addBreadcrumb, breadcrumbs } from "./breadcrumbs";
import { setLogSink, type LogLevel } from "./log";
import { currentRoute, firstRouteOfLoad, setCurrentRoute } from "./route";
import { createSender } from "./sender";

export { log } from "./log";
export { recordApiCall } from "./breadcrumbs";
export { currentRoute } from "./route";
export { baggage } from "../api/tracing";

const serviceBase = isDesktop ? __SERVICE_ORIGIN__ : "";

async function post(body: string): Promise<void> {
  const headers: Record<string, string> = { "Content-Type": "text/plain" };
  if (isDesktop) {
    const token = await sessionToken();
    if (token) headers.Authorization = `Bearer ${token}`;
  }
  await fetch(`${serviceBase}/api/beacon`, {
    method: "POST",
    body,
    headers,
    keepalive: true,
    credentials: isDesktop ? "omit" : "same-origin",
  });
}

const sender = createSender({
  version: appVersion,
  transport: (body, hiding) => {
    if (hiding && !isDesktop && typeof navigator.sendBeacon === "function") {
      const blob = new Blob([body], { type: "text/plain" });
      if (navigator.sendBeacon("/api/beacon", blob)) return;
    }
    return post(body);
  },
});

const cut = (s: string, n: number) => (s.length > n ? s.slice(0, n) : s);

/** A value that is not an error becomes one whose message is the value as text. */
export function normaliseError(value: unknown): Error {
  if (value instanceof Error) return value;
  return new Error(typeof value === "string" ? value : String(value));
}

export function errorItem(value: unknown, traceId?: string) {
  const error = normaliseError(value);
  const own = error instanceof ApiRequestError ? error.traceId : undefined;
  return {
    kind: "error" as const,
    occurredAt: new Date().toISOString(),
    message: cut(error.message || "", 1000),
    stack: typeof error.stack === "string" ? cut(error.stack, 8000) : null,
    route: currentRoute(),
    traceId: traceId ?? own ?? null,
    breadcrumbs: breadcrumbs(),
  };
}

export function reportError(value: unknown, traceId?: string): void {
  if (isQuiet(value)) return;
  sender.telemetry(errorItem(value, traceId));
}

export function reportUnlessApiError(value: unknown): void {
  if (value instanceof ApiRequestError) return;
  reportError(value);
}

function logItem(level: LogLevel, message: string) {
  return {
    kind: "log",
    occurredAt: new Date().toISOString(),
    level,
    message: cut(message, 1000),
    route: currentRoute(),
    traceId: null,
  };
}

export function track(
  event: { name: string; props: Record<string, unknown> },
  traceId?: string,
  route = currentRoute(),
): void {
  sender.event({
    name: event.name,
    props: event.props,
    occurredAt: new Date().toISOString(),
    route,
    traceId: traceId ?? null,
  });
}

export function recordRoute(pattern: string): void {
  setCurrentRoute(pattern);
  addBreadcrumb({ type: "route", at: new Date().toISOString(), route: pattern });
}

let firstView = true;

/** Where a visit came from, for the first page view of a page load. */
export function visitSource(href: string, referrer: string) {
  const url = new URL(href);
  let referrerHost: string | null = null;
  try {
    if (referrer) {
      const r = new URL(referrer);
      if (r.host !== url.host) referrerHost = r.host;
    }
  } catch {
    referrerHost = null;
  }
  const names = ["source", "medium", "campaign", "term", "content"] as const;
  const utm: Record<string, string | null> = {};
  let any = false;
  for (const n of names) {
    const v = url.searchParams.get(`utm_${n}`);
    utm[n] = v;
    if (v !== null) any = true;
  }
  return { referrerHost, utm: any ? utm : null };
}

export function pageViewed(pattern: string): void {
  const props = firstView
    ? visitSource(location.href, document.referrer)
    : { referrerHost: null, utm: null };
  firstView = false;
  track({ name: "page_viewed", props }, undefined, pattern);
}

const TRACKED = "button,a,input,select,summary,[role],[data-track]";

export function startTelemetry(): void {
  setLogSink((level, message) => sender.telemetry(logItem(level, message)));
  setFailureReporter((error, traceId) => reportError(error, traceId));

  const vitals: Record<string, number> = {};
  let vitalsSent = false;
  const keep = (m: Metric) => {
    const key = m.name.toLowerCase();
    vitals[key] = key === "cls" ? Math.round(m.value * 10000) / 10000 : Math.round(m.value);
  };
  const all = { reportAllChanges: true };
  onLCP(keep, all);
  onINP(keep, all);
  onCLS(keep, all);
  onFCP(keep, all);
  onTTFB(keep, all);

  window.addEventListener("error", (e) => reportError(e.error ?? e.message));
  window.addEventListener("unhandledrejection", (e) => reportError(e.reason));
  document.addEventListener(
    "click",
    (e) => {
      const target = e.target instanceof Element ? e.target.closest(TRACKED) : null;
      if (!target) return;
      addBreadcrumb({
        type: "click",
        at: new Date().toISOString(),
        role: target.getAttribute("role") ?? target.tagName.toLowerCase(),
        name: target.closest("[data-track]")?.getAttribute("data-track") ?? null,
      });
    },
    true,
  );
  const onHide = () => {
    if (!vitalsSent && Object.keys(vitals).length > 0) {
      vitalsSent = true;
      track({ name: "web_vitals_measured", props: { ...vitals } }, undefined, firstRouteOfLoad());
    }
    sender.flush(true);
  };
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") onHide();
  });
  window.addEventListener("pagehide", onHide);
}

/** A warning for an error that carries no message, with what is known about it. */
export function describeSilentError(context: string, error: unknown): string {
  const e = error as {
    constructor?: { name?: string };
    name?: string;
    message?: string;
    cause?: unknown;
  } | null;
  const parts = [
    `${e?.constructor?.name ?? typeof error} ${e?.name ?? ""}`.trim(),
    e?.message ? e.message : "(empty message)",
  ];
  if (e?.cause !== undefined) parts.push(`cause: ${String(e.cause)}`);
  return `Error with no message (${context}): ${parts.join(", ")}`;
}
