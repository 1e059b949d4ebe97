import type { ClientPart } from "./reply";

type ToolPart = Extract<ClientPart, { kind: "tool" }>;

/** How one tool's status line reads: doing while it runs, did once done, failed on error. */
interface ActionWords {
  doing: string;
  did: string;
  failed: string;
  /** What the action is about, from its input and output (a title, a query). */
  subject?: (input: Record<string, unknown>, output: Record<string, unknown>) => string | undefined;
  /** The page of what the action made or read. */
  link?: (input: Record<string, unknown>, output: Record<string, unknown>) => string | undefined;
}

const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : undefined);
const quoted = (v: unknown) => {
  const t = text(v);
  return t ? `“${t.length > 80 ? `${t.slice(0, 79)}…` : t}”` : undefined;
};
const uuid = (v: unknown) =>
  typeof v === "string" && /^[0-9a-fA-F-]{36}$/.test(v) ? v : undefined;
const notePage = (id: unknown) => (uuid(id) ? `/notes/${id}` : undefined);
const cardPage = (id: unknown) => (uuid(id) ? `/flashcards/${id}/edit` : undefined);

/** Module names joined by ", " with " and " before the last, then " tools". */
export function toolsSubject(names: string[]): string {
  if (names.length === 0) return "tools";
  const list =
    names.length === 1 ? names[0] : `${names.slice(0, -1).join(", ")} and ${names.at(-1)}`;
  return `${list} tools`;
}

const moduleNames = (input: Record<string, unknown>, output: Record<string, unknown>) => {
  const from = Array.isArray(input.modules) ? input.modules : output.modules;
  if (!Array.isArray(from)) return [];
  return from
    .map((m) => (typeof m === "string" ? m : text((m as { name?: unknown } | null)?.name)))
    .filter((m): m is string => !!m);
};

/** The status lines of the assistant's tools, keyed by tool name. */
export const ACTIONS: Record<string, ActionWords> = {
  get_tools: {
    doing: "Loading",
    did: "Loaded",
    failed: "load",
    subject: (i, o) => toolsSubject(moduleNames(i, o)),
  },
  search_items: {
    doing: "Searching",
    did: "Searched",
    failed: "search",
    subject: (i) => quoted(i.query),
  },
  get_item: {
    doing: "Reading",
    did: "Read",
    failed: "read",
    subject: (_i, o) => quoted(o.title) ?? quoted(o.front),
    link: (i) =>
      i.kind === "note" ? notePage(i.id) : i.kind === "card" ? cardPage(i.id) : undefined,
  },
  get_current_time: {
    doing: "Checking the time",
    did: "Checked the time",
    failed: "check the time",
  },
  offer_options: { doing: "Offering options", did: "Offered options", failed: "offer options" },
  search_notes: {
    doing: "Searching notes",
    did: "Searched notes",
    failed: "search notes",
    subject: (i) => quoted(i.query),
  },
  get_note: {
    doing: "Reading note",
    did: "Read note",
    failed: "read note",
    subject: (_i, o) => quoted(o.title),
    link: (i) => notePage(i.noteId),
  },
  create_note: {
    doing: "Creating note",
    did: "Created note",
    failed: "create note",
    subject: (i, o) => quoted(o.title) ?? quoted(i.title),
    link: (_i, o) => notePage(o.id),
  },
  update_note: {
    doing: "Updating note",
    did: "Updated note",
    failed: "update note",
    subject: (i, o) => quoted(o.title) ?? quoted(i.title),
    link: (i) => notePage(i.noteId),
  },
  delete_note: { doing: "Deleting note", did: "Moved note to the trash", failed: "delete note" },
  list_cards: {
    doing: "Listing cards",
    did: "Listed cards",
    failed: "list cards",
    subject: (i) => quoted(i.query),
  },
  get_card: {
    doing: "Reading card",
    did: "Read card",
    failed: "read card",
    subject: (_i, o) => quoted(o.front),
    link: (i) => cardPage(i.cardId),
  },
  create_card: {
    doing: "Creating card",
    did: "Created card",
    failed: "create card",
    subject: (i, o) => quoted(o.front) ?? quoted(i.front),
    link: (_i, o) => cardPage(o.id),
  },
  delete_card: { doing: "Deleting card", did: "Deleted card", failed: "delete card" },
};

const record = (v: unknown): Record<string, unknown> =>
  v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {};

/** A tool part's status line and, once done, the page of what it touched. */
export function actionLine(part: ToolPart): { text: string; link?: string } {
  const words = ACTIONS[part.name];
  if (!words) return { text: fallbackLine(part) };
  const input = record(part.input);
  const output = record(part.output);
  const subject = words.subject?.(input, output);
  const withSubject = (lead: string) => (subject ? `${lead} ${subject}` : lead);
  if (part.state === "running") return { text: `${withSubject(words.doing)}…` };
  if (part.state === "error")
    return {
      text: `Couldn’t ${withSubject(words.failed)}. ${part.errorText ?? ""}`.trim(),
    };
  return { text: withSubject(words.did), link: words.link?.(input, output) };
}

/** A tool without a table entry: its name with underscores as spaces. */
export function fallbackLine(part: ToolPart): string {
  const name = part.name.replace(/_/g, " ");
  if (part.state === "running") return `Running ${name}…`;
  if (part.state === "error") return `${name} failed. ${part.errorText ?? ""}`.trim();
  return `Ran ${name}`;
}

/** The suggested replies of a done `offer_options` part: trimmed, non-empty strings. */
export function offeredOptions(part: ClientPart): string[] {
  if (part.kind !== "tool" || part.name !== "offer_options" || part.state !== "done") return [];
  const options = record(part.input).options;
  if (!Array.isArray(options)) return [];
  return options
    .filter((o): o is string => typeof o === "string")
    .map((o) => o.trim())
    .filter(Boolean);
}
