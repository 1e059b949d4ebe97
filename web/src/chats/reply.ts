import type { DeleteRequest, Message, StoredPart } from "./types";

/** A part as the thread shows it. */
export type ClientPart =
  | { kind: "text"; key: string; id: string; text: string; streaming: boolean }
  | {
      kind: "tool";
      key: string;
      name: string;
      input: unknown;
      state: "running" | "done" | "error";
      output?: unknown;
      errorText?: string;
    };

/** The reply being streamed. */
export interface LiveReply {
  chatId: string;
  userMessageId: string;
  messageId: string;
  parts: ClientPart[];
  status: Message["status"];
  error?: string;
}

export interface StreamState {
  chatId?: string;
  reply?: LiveReply;
  ended: boolean; // `finish` or `error` arrived
}

type Event = { type: string; [field: string]: unknown };

const closeTexts = (parts: ClientPart[]) =>
  parts.map((p) => (p.kind === "text" ? { ...p, streaming: false } : p));

/**
 * Applies one stream event. Events other than `start` and `title` are ignored until the reply
 * exists; unknown types are ignored.
 */
export function reduce(state: StreamState, event: Event): StreamState {
  if (event.type === "start") {
    const chatId = String(event.chatId);
    return {
      ...state,
      chatId,
      reply: {
        chatId,
        userMessageId: String(event.userMessageId),
        messageId: String(event.messageId),
        parts: [],
        status: "streaming",
      },
    };
  }
  const reply = state.reply;
  if (!reply) return state;
  const parts = reply.parts;
  const withParts = (next: ClientPart[], extra: Partial<LiveReply> = {}) => ({
    ...state,
    reply: { ...reply, parts: next, ...extra },
  });
  switch (event.type) {
    case "text-start":
      return withParts([
        ...parts,
        { kind: "text", key: `t:${event.id}`, id: String(event.id), text: "", streaming: true },
      ]);
    case "text-delta": {
      const id = String(event.id);
      const delta = String(event.delta ?? "");
      if (!parts.some((p) => p.kind === "text" && p.id === id)) {
        return withParts([
          ...parts,
          { kind: "text", key: `t:${id}`, id, text: delta, streaming: true },
        ]);
      }
      return withParts(
        parts.map((p) => (p.kind === "text" && p.id === id ? { ...p, text: p.text + delta } : p)),
      );
    }
    case "text-end":
      return withParts(
        parts.map((p) => (p.kind === "text" && p.id === event.id ? { ...p, streaming: false } : p)),
      );
    case "tool-input-available":
      return withParts([
        ...parts,
        {
          kind: "tool",
          key: `c:${event.toolCallId}`,
          name: String(event.toolName),
          input: event.input,
          state: "running",
        },
      ]);
    case "tool-output-available":
    case "tool-output-error": {
      const key = `c:${event.toolCallId}`;
      const failed = event.type === "tool-output-error";
      return withParts(
        parts.map((p) =>
          p.key === key && p.kind === "tool"
            ? failed
              ? { ...p, state: "error", errorText: String(event.errorText ?? "") }
              : { ...p, state: "done", output: event.output }
            : p,
        ),
      );
    }
    case "finish":
      return {
        ...withParts(closeTexts(parts), { status: event.status as Message["status"] }),
        ended: true,
      };
    case "error":
      return {
        ...withParts(closeTexts(parts), { status: "error", error: String(event.errorText ?? "") }),
        ended: true,
      };
    default:
      return state;
  }
}

/** A stored part as the thread shows it. */
export function clientPart(part: StoredPart, index: number, streaming: boolean): ClientPart {
  if ("type" in part) {
    return { kind: "text", key: `s:${index}`, id: String(index), text: part.text, streaming };
  }
  const base = {
    kind: "tool" as const,
    key: `c:${part.toolCallId}`,
    name: part.toolName,
    input: part.input,
  };
  if (part.output === undefined || part.output === null) {
    return streaming
      ? { ...base, state: "running" }
      : { ...base, state: "error", errorText: "This action did not finish." };
  }
  if (part.isError) {
    const text = typeof part.output === "string" ? part.output : JSON.stringify(part.output);
    return { ...base, state: "error", errorText: text };
  }
  return { ...base, state: "done", output: part.output };
}

/** The messages from the root to `leaf`. */
export function pathTo(messages: Message[], leaf: string | null): Message[] {
  const byId = new Map(messages.map((m) => [m.id, m]));
  const out: Message[] = [];
  let at = leaf ? byId.get(leaf) : undefined;
  while (at && out.length <= messages.length) {
    out.unshift(at);
    at = at.parentId ? byId.get(at.parentId) : undefined;
  }
  return out;
}

export function asDeleteRequest(output: unknown): DeleteRequest | undefined {
  if (!output || typeof output !== "object") return undefined;
  const o = output as Record<string, unknown>;
  return typeof o.confirmationId === "string" &&
    typeof o.summary === "string" &&
    typeof o.status === "string"
    ? (o as unknown as DeleteRequest)
    : undefined;
}

/** A tool's status line for tools without a table entry. */
export { fallbackLine as toolLine } from "./actions";
