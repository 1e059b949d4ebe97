import { afterEach, describe, expect, it } from "vitest";
import {
  buildUrl,
  keepaliveAllowed,
  request,
  serialiseQuery,
  setRefusalHook,
  setUnauthorizedHook,
  type ClientConfig,
} from "../src/lib/core/api/client";
import {
  ApiRequestError,
  SessionEndedError,
  displayMessage,
  isQuiet,
  isRetryable,
  orUndefinedIfNotFound,
} from "../src/lib/core/api/errors";
import { operations } from "../src/lib/core/api/operations";
import { traceIdOf } from "../src/lib/core/api/tracing";

/** A client whose transport answers with one prepared response and records the request. */
function clientAnswering(answer: () => Response | Promise<Response>) {
  const sent: { url: string; init: RequestInit }[] = [];
  const config: ClientConfig = {
    baseUrl: "",
    credentials: "same-origin",
    token: async () => null,
    fetch: async (url, init) => {
      sent.push({ url: String(url), init: init ?? {} });
      return answer();
    },
  };
  return {
    config,
    sent,
    traceOf: () => traceIdOf(new Headers(sent[0].init.headers).get("traceparent")),
  };
}

async function failure(config: ClientConfig, silent = false): Promise<unknown> {
  try {
    await request("GET", "/api/things/{id}", { path: { id: "1" }, meta: { silent } }, config);
  } catch (error) {
    return error;
  }
  throw new Error("the request did not fail");
}

let unauthorized = 0;
let refused = 0;
setUnauthorizedHook(() => unauthorized++);
setRefusalHook(() => refused++);
afterEach(() => {
  unauthorized = 0;
  refused = 0;
});

describe("failures", () => {
  it("a 503 with an empty body is unavailable, with the request's trace id as reference", async () => {
    const c = clientAnswering(() => new Response("", { status: 503 }));
    const e = (await failure(c.config)) as ApiRequestError;
    expect(e).toBeInstanceOf(ApiRequestError);
    expect(e.code).toBe("unavailable");
    expect(e.message).toBe("The server couldn't finish this. Try again in a moment.");
    expect(e.traceId).toBe(c.traceOf());
    expect(displayMessage(e)).toBe(
      `The server couldn't finish this. Try again in a moment. (ref ${c.traceOf()!.slice(0, 8)})`,
    );
    expect(isRetryable(e)).toBe(true);
  });

  it("a 422 with code invalid and no detail or title is refused", async () => {
    const c = clientAnswering(() => Response.json({ code: "invalid" }, { status: 422 }));
    const e = (await failure(c.config)) as ApiRequestError;
    expect([e.code, e.status, e.message]).toEqual([
      "invalid",
      422,
      "The server refused this request.",
    ]);
    expect(displayMessage(e)).toBe("The server refused this request.");
    expect(isRetryable(e)).toBe(false);
    expect(refused).toBe(1);
  });

  it("a silent 401 is an ordinary error and calls no hook", async () => {
    const c = clientAnswering(() => Response.json({ code: "unauthorized" }, { status: 401 }));
    const e = (await failure(c.config, true)) as ApiRequestError;
    expect(e).not.toBeInstanceOf(SessionEndedError);
    expect([e.code, e.status]).toEqual(["unauthorized", 401]);
    expect(unauthorized).toBe(0);
    expect(refused).toBe(0);
  });

  it("a 401 ends the session: the hook runs and the caller gets a quiet error", async () => {
    const c = clientAnswering(() =>
      Response.json({ code: "unauthorized", traceId: "a".repeat(32) }, { status: 401 }),
    );
    const e = await failure(c.config);
    expect(e).toBeInstanceOf(SessionEndedError);
    expect((e as SessionEndedError).message).toBe(
      "Your session has ended. Sign in again to continue.",
    );
    expect((e as SessionEndedError).traceId).toBe("a".repeat(32));
    expect(isQuiet(e)).toBe(true);
    expect(unauthorized).toBe(1);
  });

  it("an upper-case body traceId is ignored for the request's own", async () => {
    const c = clientAnswering(() =>
      Response.json({ code: "internal", traceId: "A".repeat(32) }, { status: 500 }),
    );
    const e = (await failure(c.config)) as ApiRequestError;
    expect(e.traceId).toBe(c.traceOf());
  });

  it("keeps field errors and extensions", async () => {
    const c = clientAnswering(() =>
      Response.json(
        {
          type: "about:blank",
          title: "Conflict",
          status: 409,
          code: "version_conflict",
          currentVersion: 7,
          email: "a@b.example",
          errors: [
            { field: "title", message: "Taken" },
            { field: 3, message: "ignored" },
          ],
        },
        { status: 409 },
      ),
    );
    const e = (await failure(c.config)) as ApiRequestError;
    expect(e.message).toBe("Conflict");
    expect(e.currentVersion).toBe(7);
    expect(e.email).toBe("a@b.example");
    expect(e.errors).toEqual([{ field: "title", code: "invalid", message: "Taken" }]);
    expect(e.errorOn("title")?.message).toBe("Taken");
    expect(Object.keys(e.extensions).sort()).toEqual(["currentVersion", "email"]);
  });

  it.each([
    [429, {}, "rate_limited", "The server couldn't finish this. Try again in a moment."],
    [409, { code: "conflict" }, "conflict", "The server refused this request."],
    [418, { detail: "Short and stout" }, "internal", "Short and stout"],
    [
      500,
      "<html>oops</html>",
      "internal",
      "The server couldn't finish this. Try again in a moment.",
    ],
  ])("status %d with body %j", async (status, body, code, message) => {
    const c = clientAnswering(
      () => new Response(typeof body === "string" ? body : JSON.stringify(body), { status }),
    );
    const e = (await failure(c.config)) as ApiRequestError;
    expect([e.code, e.message]).toEqual([code, message]);
  });

  it("a network failure could not reach the server and has no status", async () => {
    const c = clientAnswering(() => Promise.reject(new TypeError("fetch failed")));
    const e = (await failure(c.config)) as ApiRequestError;
    expect([e.code, e.status, e.message]).toEqual([
      "internal",
      undefined,
      "Could not reach the server.",
    ]);
    expect(displayMessage(e)).toMatch(/ \(ref [0-9a-f]{8}\)$/);
  });

  it("a 2xx answer that cannot be parsed could not be read", async () => {
    const c = clientAnswering(
      () => new Response("{", { status: 200, headers: { "Content-Type": "application/json" } }),
    );
    const e = (await failure(c.config)) as ApiRequestError;
    expect(e.message).toBe("The server's answer couldn't be read. Try again in a moment.");
  });

  it("an abort passes through unchanged and is quiet", async () => {
    const abort = new DOMException("The operation was aborted.", "AbortError");
    const c = clientAnswering(() => Promise.reject(abort));
    const e = await failure(c.config);
    expect(e).toBe(abort);
    expect(isQuiet(e)).toBe(true);
    expect(isRetryable(e)).toBe(false);
  });

  it("orUndefinedIfNotFound turns only not_found into nothing", async () => {
    const notFound = new ApiRequestError({ message: "x", code: "not_found", status: 404 });
    await expect(orUndefinedIfNotFound(Promise.reject(notFound))).resolves.toBeUndefined();
    const other = new ApiRequestError({ message: "x", code: "conflict", status: 409 });
    await expect(orUndefinedIfNotFound(Promise.reject(other))).rejects.toBe(other);
  });

  it("displayMessage of anything that is not an error", () => {
    expect(displayMessage("boom")).toBe("That didn't work. Try again in a moment.");
    expect(displayMessage(new Error(""))).toBe("That didn't work. Try again in a moment.");
  });
});

describe("requests", () => {
  it("builds the URL, headers and body", async () => {
    const c = clientAnswering(() => new Response(null, { status: 204 }));
    const answer = await request(
      "POST",
      "/api/notes/{noteId}/x/{other}",
      {
        path: { noteId: "a b/c" },
        query: { tag: ["x", "y"], filter: { kind: "n", skip: null }, limit: 50, cursor: undefined },
        body: { big: 12345678901234567890n },
        headers: { "X-Extra": "1", "Content-Type": "application/json" },
      },
      c.config,
    );
    expect(answer).toEqual({});
    expect(c.sent[0].url).toBe(
      "/api/notes/a%20b%2Fc/x/{other}?tag=x&tag=y&filter%5Bkind%5D=n&limit=50",
    );
    const h = new Headers(c.sent[0].init.headers);
    expect(h.get("Content-Type")).toBe("application/json");
    expect(h.get("X-Extra")).toBe("1");
    expect(h.get("traceparent")).toMatch(/^00-[0-9a-f]{32}-[0-9a-f]{16}-01$/);
    expect(h.get("baggage")).toMatch(/^app\.version=[^,]+,client\.kind=web$/);
    expect(c.sent[0].init.body).toBe('{"big":"12345678901234567890"}');
    expect(c.sent[0].init.cache).toBe("no-store");
    expect(c.sent[0].init.credentials).toBe("same-origin");
  });

  it("drops Content-Type without a body and reuses a given trace id", async () => {
    const c = clientAnswering(() => Response.json({ ok: true }));
    const traceId = "0123456789abcdef0123456789abcdef";
    expect(await request("GET", "/api/x", { meta: { traceId } }, c.config)).toEqual({ ok: true });
    const h = new Headers(c.sent[0].init.headers);
    expect(h.has("Content-Type")).toBe(false);
    expect(traceIdOf(h.get("traceparent"))).toBe(traceId);
  });

  it("adds a bearer token when the host has one", async () => {
    const c = clientAnswering(() => Response.json(null));
    await request("GET", "/api/iam/me", {}, { ...c.config, token: async () => "tok_123" });
    expect(new Headers(c.sent[0].init.headers).get("Authorization")).toBe("Bearer tok_123");
  });

  it.each([
    [{ "Content-Type": "text/plain" }, "hello", "hello"],
    [{ "Content-Type": "application/problem+json" }, '{"a":1}', { a: 1 }],
    [{ "Content-Type": "application/json" }, "", {}],
    [{ "Content-Length": "0", "Content-Type": "application/json" }, "", {}],
  ])("parses an answer with %j", async (headers, body, expected) => {
    const c = clientAnswering(() => new Response(body, { status: 200, headers }));
    expect(await request("GET", "/api/x", {}, c.config)).toEqual(expected);
  });

  it("serialises queries and leaves out an empty one", () => {
    expect(serialiseQuery({})).toBe("");
    expect(buildUrl("https://s.example", "/api/x", undefined, { a: null })).toBe(
      "https://s.example/api/x",
    );
    expect(serialiseQuery({ q: "a&b=c", on: true })).toBe("q=a%26b%3Dc&on=true");
  });

  it("sends keepalive only for bodies up to 60000 bytes", () => {
    expect(keepaliveAllowed({ t: "x".repeat(59990) })).toBe(true);
    expect(keepaliveAllowed({ t: "é".repeat(30000) })).toBe(false);
  });

  it("the operation table holds every operation once, sessions needed outside /api/iam/", () => {
    const all = Object.values(operations);
    expect(new Set(all.map((o) => `${o.method} ${o.path}`)).size).toBe(251);
    expect(operations["GET /api/iam/me"].needsSession).toBe(false);
    expect(operations["GET /api/account"].needsSession).toBe(true);
    expect(operations["POST /api/chats/stream"].stream).toBe(true);
  });
});
