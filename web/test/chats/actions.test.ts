import { describe, expect, it } from "vitest";
import { actionLine, offeredOptions, toolsSubject } from "../../src/chats/actions";
import type { ClientPart } from "../../src/chats/reply";

type Tool = Extract<ClientPart, { kind: "tool" }>;
const id = "0b0a7a3e-1111-4222-8333-444455556666";
const part = (name: string, state: Tool["state"], input: unknown = {}, extra: Partial<Tool> = {}) =>
  ({ kind: "tool", key: "k", name, input, state, ...extra }) as Tool;

describe("tool action lines", () => {
  it.each([
    [part("search_items", "running", { query: "cats" }), "Searching “cats”…", undefined],
    [part("search_items", "done", { query: "cats" }), "Searched “cats”", undefined],
    [
      part("search_items", "error", { query: "cats" }, { errorText: "Too long." }),
      "Couldn’t search “cats”. Too long.",
      undefined,
    ],
    [part("get_current_time", "done"), "Checked the time", undefined],
    [
      part("create_note", "done", { title: "Plan" }, { output: { id, title: "Plan" } }),
      "Created note “Plan”",
      `/notes/${id}`,
    ],
    [part("create_note", "running", { title: "Plan" }), "Creating note “Plan”…", undefined],
    [
      part("get_tools", "done", {}, { output: { modules: [{ name: "notes" }] } }),
      "Loaded notes tools",
      undefined,
    ],
    [part("make_thing", "running"), "Running make thing…", undefined],
    [part("make_thing", "error", {}, { errorText: "No." }), "make thing failed. No.", undefined],
  ])("%#: %s", (p, text, link) => {
    expect(actionLine(p)).toEqual({ text, link });
  });

  it.each([
    [[], "tools"],
    [["notes"], "notes tools"],
    [["notes", "flashcards"], "notes and flashcards tools"],
    [["notes", "flashcards", "timers"], "notes, flashcards and timers tools"],
  ])("get_tools subject for %j", (names, subject) => {
    expect(toolsSubject(names)).toBe(subject);
  });
});

describe("suggested replies", () => {
  it("are the trimmed, non-empty strings of a done offer_options part", () => {
    const options = { options: [" Yes ", "", 3, "No"] };
    expect(offeredOptions(part("offer_options", "done", options))).toEqual(["Yes", "No"]);
    expect(offeredOptions(part("offer_options", "running", options))).toEqual([]);
    expect(offeredOptions(part("search_items", "done", options))).toEqual([]);
  });
});
