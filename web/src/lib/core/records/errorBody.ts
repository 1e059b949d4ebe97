/** A problem with one field of a request, as the service reports it. */
export interface FieldError {
  field: string;
  code: string;
  message: string;
}

export const SESSION_ENDED_MESSAGE = "Your session has ended. Sign in again to continue.";

const KNOWN_MEMBERS = new Set(["type", "title", "status", "detail", "code", "errors", "traceId"]);

export interface ProblemDocument {
  title?: string;
  detail?: string;
  code?: string;
  errors: FieldError[];
  traceId?: string;
  extensions: Record<string, unknown>;
}

/** Reads a problem document; anything that is not an object counts as empty. */
export function readProblem(body: unknown): ProblemDocument {
  const out: ProblemDocument = { errors: [], extensions: {} };
  if (typeof body !== "object" || body === null || Array.isArray(body)) return out;
  const b = body as Record<string, unknown>;
  if (typeof b.title === "string" && b.title !== "") out.title = b.title;
  if (typeof b.detail === "string" && b.detail !== "") out.detail = b.detail;
  if (typeof b.code === "string" && b.code !== "") out.code = b.code;
  if (typeof b.traceId === "string" && /^[0-9a-f]{32}$/.test(b.traceId)) out.traceId = b.traceId;
  if (Array.isArray(b.errors)) {
    for (const e of b.errors) {
      if (typeof e !== "object" || e === null) continue;
      const { field, code, message } = e as Record<string, unknown>;
      if (typeof field !== "string" || typeof message !== "string") continue;
      out.errors.push({ field, code: typeof code === "string" ? code : "invalid", message });
    }
  }
  for (const [k, v] of Object.entries(b)) if (!KNOWN_MEMBERS.has(k)) out.extensions[k] = v;
  return out;
}
