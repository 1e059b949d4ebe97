import { isDesktop } from "../runtime";
import { recordApiCall } from "../telemetry/breadcrumbs";
import { readProblem } from "../records/errorBody";
import { ApiRequestError, SessionEndedError, isAbort } from "./errors";
import { baggage, newTraceId, traceIdOf, traceparent } from "./tracing";
import { sessionToken } from "./token";

export type QueryValue = string | number | boolean | bigint | null | undefined;
export type QueryParams = Record<
  string,
  QueryValue | QueryValue[] | Record<string, QueryValue> | undefined
>;

export interface RequestMeta {
  /** A 401 does not lead to the sign-in page and a refusal skips the refusal hook. */
  silent?: boolean;
  /** Reuse this trace id instead of a fresh one. */
  traceId?: string;
}

export interface RequestOptions<B = unknown> {
  path?: Record<string, string | number>;
  query?: QueryParams;
  body?: B;
  headers?: Record<string, string | null>;
  signal?: AbortSignal;
  keepalive?: boolean;
  meta?: RequestMeta;
}

export interface ClientConfig {
  baseUrl: string;
  credentials: RequestCredentials;
  fetch: typeof fetch;
  token: () => Promise<string | null>;
}

type Hook = (error: ApiRequestError) => void;
let unauthorizedHook: Hook = () => {};
let refusalHook: Hook = () => {};
let failureReporter: (error: unknown, traceId?: string) => void = () => {};

export function setUnauthorizedHook(hook: Hook): void {
  unauthorizedHook = hook;
}
export function setRefusalHook(hook: Hook): void {
  refusalHook = hook;
}
/** Where transport failures are reported (telemetry installs itself here). */
export function setFailureReporter(report: (error: unknown, traceId?: string) => void): void {
  failureReporter = report;
}

export const defaultConfig: ClientConfig = {
  baseUrl: isDesktop ? __SERVICE_ORIGIN__ : "",
  credentials: isDesktop ? "omit" : "same-origin",
  fetch: (...args) => globalThis.fetch(...args),
  token: sessionToken,
};

/** Base address, then the template with each placeholder filled from `path`. */
export function buildUrl(
  base: string,
  template: string,
  path?: Record<string, string | number>,
  query?: QueryParams,
): string {
  const filled = template.replace(/\{([^}]+)\}/g, (whole, name: string) =>
    path && path[name] !== undefined ? encodeURIComponent(String(path[name])) : whole,
  );
  const qs = serialiseQuery(query);
  return base + filled + (qs ? `?${qs}` : "");
}

export function serialiseQuery(query?: QueryParams): string {
  if (!query) return "";
  const pairs: string[] = [];
  const pair = (name: string, value: QueryValue) => {
    if (value === null || value === undefined) return;
    pairs.push(`${encodeURIComponent(name)}=${encodeURIComponent(String(value))}`);
  };
  for (const [name, value] of Object.entries(query)) {
    if (Array.isArray(value)) for (const v of value) pair(name, v);
    else if (value !== null && typeof value === "object")
      for (const [k, v] of Object.entries(value)) pair(`${name}[${k}]`, v);
    else pair(name, value);
  }
  return pairs.join("&");
}

/** JSON with big integers written as decimal strings. */
export function jsonBody(body: unknown): string {
  return JSON.stringify(body, (_k, v) => (typeof v === "bigint" ? v.toString() : v));
}

export function buildHeaders(
  given: Record<string, string | null> | undefined,
  hasBody: boolean,
): Headers {
  const merged: Record<string, string | null> = { "Content-Type": "application/json", ...given };
  const headers = new Headers();
  for (const [k, v] of Object.entries(merged)) if (v !== null) headers.set(k, v);
  if (!hasBody) headers.delete("Content-Type");
  return headers;
}

const EMPTY = {};

/** Parses a successful answer by its content type. */
export async function readAnswer(response: Response): Promise<unknown> {
  if (response.status === 204 || response.headers.get("Content-Length") === "0") return EMPTY;
  const type = (response.headers.get("Content-Type") ?? "").split(";")[0].trim().toLowerCase();
  if (type === "") return response.body;
  if (type === "application/json" || type.endsWith("+json")) {
    const text = await response.text();
    return text === "" ? {} : JSON.parse(text);
  }
  if (type === "multipart/form-data") return response.formData();
  if (/^(application|audio|image|video)\//.test(type)) return response.blob();
  if (type.startsWith("text/")) return response.text();
  return JSON.parse(await response.text());
}

function messageFor(code: string | undefined, status: number): string {
  return !code || status >= 500
    ? "The server couldn't finish this. Try again in a moment."
    : "The server refused this request.";
}

/**
 * The error for a non-2xx answer whose body is already parsed: code, message, field errors,
 * extensions and trace id. Hooks run unless the request was silent.
 */
export function apiErrorFrom(
  status: number,
  body: unknown,
  silent: boolean,
  requestTraceId?: string,
): ApiRequestError {
  const problem = readProblem(body);
  const code =
    problem.code ?? (status === 429 ? "rate_limited" : status === 503 ? "unavailable" : "internal");
  const message = problem.detail ?? problem.title ?? messageFor(problem.code, status);
  const traceId = problem.traceId ?? requestTraceId;
  const error = new ApiRequestError({
    message,
    code,
    status,
    errors: problem.errors,
    traceId,
    extensions: problem.extensions,
  });
  if (silent) return error;
  if (status === 401 && code === "unauthorized") {
    unauthorizedHook(error);
    return new SessionEndedError(traceId);
  }
  refusalHook(error);
  return error;
}

async function readFailureBody(response: Response): Promise<unknown> {
  try {
    const text = await response.text();
    return text === "" ? undefined : JSON.parse(text);
  } catch {
    return undefined;
  }
}

/** Sends one request of the operation table and resolves to the parsed body alone. */
export async function request<T = unknown>(
  method: string,
  template: string,
  options: RequestOptions = {},
  config: ClientConfig = defaultConfig,
): Promise<T> {
  const hasBody = options.body !== undefined;
  const headers = buildHeaders(options.headers, hasBody);
  const token = await config.token();
  if (token) headers.set("Authorization", `Bearer ${token}`);
  if (!headers.has("traceparent"))
    headers.set("traceparent", traceparent(options.meta?.traceId ?? newTraceId()));
  headers.set("baggage", baggage());
  const traceId = traceIdOf(headers.get("traceparent"));
  const url = buildUrl(config.baseUrl, template, options.path, options.query);

  let response: Response;
  try {
    response = await config.fetch(url, {
      method,
      headers,
      body: hasBody ? jsonBody(options.body) : undefined,
      redirect: "follow",
      credentials: config.credentials,
      cache: "no-store",
      signal: options.signal,
      keepalive: options.keepalive,
    });
  } catch (error) {
    if (isAbort(error)) throw error;
    recordApiCall(method, template);
    failureReporter(error, traceId);
    throw new ApiRequestError({
      message: error instanceof TypeError ? "Could not reach the server." : unreadable,
      traceId,
      cause: error,
    });
  }

  if (response.ok) {
    try {
      const data = await readAnswer(response);
      recordApiCall(method, template, response.status);
      return data as T;
    } catch (error) {
      if (isAbort(error)) throw error;
      recordApiCall(method, template, response.status);
      failureReporter(error, traceId);
      throw new ApiRequestError({ message: unreadable, traceId, cause: error });
    }
  }

  const body = await readFailureBody(response);
  const error = apiErrorFrom(response.status, body, options.meta?.silent === true, traceId);
  recordApiCall(method, template, response.status, error.code);
  throw error;
}

const unreadable = "The server's answer couldn't be read. Try again in a moment.";

/** Saves on page hide go out with the keepalive flag, but only while the body fits its limit. */
export function keepaliveAllowed(body: unknown): boolean {
  return new TextEncoder().encode(jsonBody(body)).length <= 60000;
}
