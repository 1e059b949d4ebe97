import { SESSION_ENDED_MESSAGE, type FieldError } from "../records/errorBody";

export type { FieldError };

/** Every failure a caller sees, apart from aborts, which pass through unchanged. */
export class ApiRequestError extends Error {
  readonly code: string;
  readonly status: number | undefined;
  readonly errors: FieldError[];
  readonly traceId: string | undefined;
  readonly extensions: Record<string, unknown>;

  constructor(init: {
    message: string;
    code?: string;
    status?: number;
    errors?: FieldError[];
    traceId?: string;
    extensions?: Record<string, unknown>;
    cause?: unknown;
  }) {
    super(init.message, init.cause === undefined ? undefined : { cause: init.cause });
    this.name = "ApiRequestError";
    this.code = init.code ?? "internal";
    this.status = init.status;
    this.errors = init.errors ?? [];
    this.traceId = init.traceId;
    this.extensions = init.extensions ?? {};
  }

  /** The service's current version of a record, on a version conflict. */
  get currentVersion(): number | undefined {
    const v = this.extensions.currentVersion;
    return typeof v === "number" && Number.isFinite(v) ? v : undefined;
  }

  /** The address a confirmation is asked for. */
  get email(): string | undefined {
    const v = this.extensions.email;
    return typeof v === "string" && v !== "" ? v : undefined;
  }

  /** The first field error for a field. */
  errorOn(field: string): FieldError | undefined {
    return this.errors.find((e) => e.field === field);
  }
}

/** The session ended on the service: quiet, since the page is already going to the sign-in page. */
export class SessionEndedError extends ApiRequestError {
  constructor(traceId?: string) {
    super({ message: SESSION_ENDED_MESSAGE, code: "unauthorized", status: 401, traceId });
    this.name = "SessionEndedError";
  }
}

export function isAbort(error: unknown): boolean {
  return (
    typeof error === "object" &&
    error !== null &&
    (error as { name?: unknown }).name === "AbortError"
  );
}

const FALLBACK = "That didn't work. Try again in a moment.";

/** The first eight hex digits of a failure's trace id, for a reference line. */
export function errorReference(error: unknown): string | undefined {
  if (error instanceof ApiRequestError && error.traceId) return error.traceId.slice(0, 8);
  return undefined;
}

/** The text to show for any failure; failures on the service's side carry a reference. */
export function displayMessage(error: unknown): string {
  const message =
    error instanceof Error && typeof error.message === "string" && error.message !== ""
      ? error.message
      : FALLBACK;
  if (
    error instanceof ApiRequestError &&
    error.traceId &&
    (error.status === undefined || error.status >= 500)
  ) {
    return `${message} (ref ${error.traceId.slice(0, 8)})`;
  }
  return message;
}

export function isQuiet(error: unknown): boolean {
  return isAbort(error) || error instanceof SessionEndedError;
}

export function isRetryable(error: unknown): boolean {
  if (isQuiet(error)) return false;
  if (!(error instanceof ApiRequestError)) return true;
  return error.status === undefined || error.status === 429 || error.status >= 500;
}

/** Resolves to undefined instead of failing when the record is not found. */
export async function orUndefinedIfNotFound<T>(request: Promise<T>): Promise<T | undefined> {
  try {
    return await request;
  } catch (error) {
    if (error instanceof ApiRequestError && error.code === "not_found") return undefined;
    throw error;
  }
}

/** Runs a request nobody awaits; failures that are not quiet go to the handler. */
export function fireAndReport<T>(request: Promise<T>, onError: (error: unknown) => void): void {
  request.catch((error) => {
    if (!isQuiet(error)) onError(error);
  });
}
