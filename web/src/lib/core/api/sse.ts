import { buildHeaders, buildUrl, defaultConfig, jsonBody, type RequestOptions } from "./client";
import { baggage, newTraceId, traceparent } from "./tracing";
import { isAbort } from "./errors";

/** One server-sent event; `data` is parsed as JSON when it can be. */
export interface StreamEvent {
  event?: string;
  id?: string;
  retry?: number;
  data: unknown;
}

/**
 * Splits a text stream into events. Feed it chunks; it returns the events completed so far and
 * keeps the unfinished rest. Line ends are normalised to "\n" and events end at blank lines.
 */
export function createEventParser(): (chunk: string, end?: boolean) => StreamEvent[] {
  let buffer = "";
  return (chunk, end = false) => {
    buffer = (buffer + chunk).replace(/\r\n?/g, "\n");
    if (end && buffer !== "" && !buffer.endsWith("\n\n")) buffer += "\n\n";
    const out: StreamEvent[] = [];
    let cut: number;
    while ((cut = buffer.indexOf("\n\n")) >= 0) {
      const block = buffer.slice(0, cut);
      buffer = buffer.slice(cut + 2);
      const ev = parseBlock(block);
      if (ev) out.push(ev);
    }
    return out;
  };
}

function parseBlock(block: string): StreamEvent | undefined {
  const data: string[] = [];
  const ev: Partial<StreamEvent> = {};
  let seen = false;
  for (const line of block.split("\n")) {
    if (line === "" || line.startsWith(":")) continue;
    const colon = line.indexOf(":");
    const field = colon < 0 ? line : line.slice(0, colon);
    let value = colon < 0 ? "" : line.slice(colon + 1);
    if (value.startsWith(" ")) value = value.slice(1);
    seen = true;
    if (field === "data") data.push(value);
    else if (field === "event") ev.event = value;
    else if (field === "id") ev.id = value;
    else if (field === "retry" && /^\d+$/.test(value)) ev.retry = Number(value);
  }
  if (!seen) return undefined;
  const text = data.join("\n");
  let parsed: unknown = text;
  try {
    parsed = JSON.parse(text);
  } catch {
    /* plain text data */
  }
  return { ...ev, data: parsed };
}

export interface StreamOptions {
  onEvent: (event: StreamEvent) => void;
  /** Called with a non-2xx answer; the attempt ends. */
  onFailedAnswer?: (response: Response) => void | Promise<void>;
  maxAttempts?: number;
}

/** Reads an event stream, reconnecting with a doubling delay and the last event id. */
export async function streamEvents(
  method: string,
  template: string,
  options: RequestOptions,
  stream: StreamOptions,
): Promise<void> {
  let lastId: string | undefined;
  let delay = 3000;
  let attempts = 0;
  const config = defaultConfig;
  for (;;) {
    attempts++;
    try {
      const headers = buildHeaders(options.headers, options.body !== undefined);
      const token = await config.token();
      if (token) headers.set("Authorization", `Bearer ${token}`);
      headers.set("traceparent", traceparent(options.meta?.traceId ?? newTraceId()));
      headers.set("baggage", baggage());
      headers.set("Accept", "text/event-stream");
      if (lastId !== undefined) headers.set("Last-Event-ID", lastId);
      const response = await config.fetch(
        buildUrl(config.baseUrl, template, options.path, options.query),
        {
          method,
          headers,
          body: options.body !== undefined ? jsonBody(options.body) : undefined,
          credentials: config.credentials,
          cache: "no-store",
          signal: options.signal,
        },
      );
      if (!response.ok || !response.body) {
        await stream.onFailedAnswer?.(response);
      } else {
        const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
        const parse = createEventParser();
        for (;;) {
          const { value, done } = await reader.read();
          for (const ev of parse(value ?? "", done)) {
            if (ev.id !== undefined) lastId = ev.id;
            if (ev.retry !== undefined) delay = ev.retry;
            stream.onEvent(ev);
          }
          if (done) return;
        }
      }
    } catch (error) {
      if (isAbort(error)) throw error;
    }
    if (stream.maxAttempts !== undefined && attempts >= stream.maxAttempts) return;
    await new Promise((r) => setTimeout(r, delay));
    delay = Math.min(delay * 2, 30000);
  }
}
