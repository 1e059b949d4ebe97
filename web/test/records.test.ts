import { describe, expect, it } from "vitest";
import * as v from "valibot";
import { inputModeFor, parseNumberEntry, stepValue } from "../src/lib/core/records/numbers";
import { durationClock, durationText } from "../src/lib/core/records/durations";
import { counted } from "../src/lib/core/records/nouns";
import {
  CalendarDay,
  EmailAddress,
  RecordName,
  RecordId,
  firstIssue,
} from "../src/lib/core/records/fields";
import { collectAllPages, type Page } from "../src/lib/core/records/pages";
import {
  deleteManyTexts,
  deleteOneTexts,
  emptyTrashTexts,
} from "../src/lib/core/records/confirmTexts";
import { mapSubmitError, summaryHeading } from "../src/lib/core/records/form";
import { ApiRequestError } from "../src/lib/core/api/errors";
import { apiErrorFrom } from "../src/lib/core/api/client";

describe("number entry", () => {
  it.each([
    ["1.234,5", 1234.5],
    ["1,234.5", 1234.5],
    ["1,5", 1.5],
    ["1.234.567", 1234567],
    ["1,2,3", 123],
    ["\u22123", -3],
    ["12a", undefined],
    ["", undefined],
    ["  ", undefined],
    ["1\u202f000", 1000],
    ["1 000,25", 1000.25],
    [".5", 0.5],
    ["5.", 5],
    ["-", undefined],
    [".", undefined],
    ["1e5", undefined],
  ])("%j reads as %j", (input, expected) => {
    expect(parseNumberEntry(input)).toBe(expected);
  });

  it.each([
    [undefined, 1, { step: 1, min: 5 }, 5],
    [undefined, 1, { step: 1 }, 0],
    [0.1, 1, { step: 0.2 }, 0.3],
    [9.5, 1, { step: 1, max: 10 }, 10],
    [0, -1, { step: 1, min: 0 }, 0],
  ] as const)("stepper from %j by %j with %j gives %j", (current, dir, bounds, expected) => {
    expect(stepValue(current, dir as 1 | -1, bounds)).toBe(expected);
  });

  it.each([
    [{ step: 1, min: 0 }, "numeric"],
    [{ step: 0.5, min: 0 }, "decimal"],
    [{ step: 1, min: -10 }, undefined],
    [{ step: 1 }, undefined],
  ])("keyboard hint for %j is %j", (bounds, mode) => {
    expect(inputModeFor(bounds)).toBe(mode);
  });
});

describe("durations", () => {
  it.each([
    [3900, "1 h 5 min", "1:05:00"],
    [184, "3 min 4 s", "03:04"],
    [3600, "1 h", "1:00:00"],
    [120, "2 min", "02:00"],
    [59.6, "1 min", "00:59"],
    [0, "0 s", "00:00"],
    [-5, "0 s", "00:00"],
    [90061, "25 h 1 min", "25:01:01"],
  ])("%d seconds read %j and %j", (s, text, clock) => {
    expect(durationText(s)).toBe(text);
    expect(durationClock(s)).toBe(clock);
  });

  it.each([
    [1, "file", undefined, false, "1 file"],
    [3, "file", undefined, false, "3 files"],
    [0, "entry", "entries", false, "0 entries"],
    [1, "file", undefined, true, "1+ files"],
  ])("counted(%d, %j)", (n, noun, plural, open, text) => {
    expect(counted(n, noun, plural, open)).toBe(text);
  });
});

describe("shared field types", () => {
  const emoji = "😀";
  it.each([
    [RecordName, emoji.repeat(100), undefined],
    [RecordName, emoji.repeat(101), "Must be at most 100 characters"],
    [RecordName, "   ", "Required"],
    [CalendarDay, "2025-02-29", "That day doesn't exist: check the month and day."],
    [CalendarDay, "2024-02-29", undefined],
    [CalendarDay, "2024-2-9", "That day doesn't exist: check the month and day."],
    [EmailAddress, "  Someone@Example.COM ", undefined],
    [EmailAddress, "not-an-address", "Enter a valid email address"],
    [RecordId, "0F8FAD5B-D9CB-469F-A165-70867728950E", undefined],
  ] as [v.GenericSchema, string, string | undefined][])("%#: %j", (schema, value, message) => {
    expect(firstIssue(schema, value)).toBe(message);
  });

  it("trims a name and lower-cases an address", () => {
    expect(v.parse(RecordName, "  Plan  ")).toBe("Plan");
    expect(v.parse(EmailAddress, " A@B.Example ")).toBe("a@b.example");
  });
});

describe("collectAllPages", () => {
  function pages(list: Page<number>[]) {
    return async (cursor: string | undefined) => list[cursor === undefined ? 0 : Number(cursor)];
  }

  it("walks until nextCursor is null", async () => {
    const load = pages([
      { items: [1, 2], nextCursor: "1" },
      { items: [3], nextCursor: "2" },
      { items: [4], nextCursor: null },
    ]);
    expect(await collectAllPages(load)).toEqual([1, 2, 3, 4]);
  });

  it("fails on a page that returns the cursor it was asked with", async () => {
    const load = pages([
      { items: [1], nextCursor: "1" },
      { items: [2], nextCursor: "1" },
    ]);
    await expect(collectAllPages(load)).rejects.toThrow("A page points back to itself");
  });

  it("fails before reading a 101st page", async () => {
    let reads = 0;
    const load = async (cursor: string | undefined) => {
      reads++;
      return { items: [0], nextCursor: String(Number(cursor ?? 0) + 1) };
    };
    await expect(collectAllPages(load)).rejects.toThrow("The list has more than 100 pages");
    expect(reads).toBe(100);
  });
});

describe("confirmation texts", () => {
  it.each([
    [
      deleteOneTexts({ kind: "note", name: "Plan" }),
      'Delete the note "Plan"?',
      "Delete note",
      "Keep note",
    ],
    [deleteOneTexts({ name: "Plan" }), 'Delete "Plan"?', "Delete", "Keep it"],
    [deleteOneTexts({}), "Delete this item?", "Delete", "Keep it"],
    [deleteManyTexts({ count: 3, kind: "file" }), "Delete 3 files?", "Delete 3 files", "Keep them"],
    [
      deleteManyTexts({ count: 1, kind: "file" }),
      "Delete this file?",
      "Delete 1 file",
      "Keep them",
    ],
    [
      emptyTrashTexts(["3 files", "1 folder"]),
      "Delete 3 files and 1 folder in the trash?",
      "Empty trash",
      "Keep them",
    ],
  ])("%#", (t, title, confirm, cancel) => {
    expect([t.title, t.confirm, t.cancel]).toEqual([title, confirm, cancel]);
  });

  it("adds the permanence sentence after the extra one", () => {
    expect(
      deleteOneTexts({ kind: "timer", extra: "Its history goes too.", permanent: true }).body,
    ).toBe("Its history goes too. This can't be undone.");
  });
});

describe("service errors on a form", () => {
  it("shows a field's error under it and the others as the form-level error", () => {
    const error = apiErrorFrom(
      422,
      {
        code: "invalid",
        errors: [
          { field: "name", message: "Too long" },
          { field: "startsOn/0", message: "Bad day" },
          { message: "no field" },
        ],
      },
      true,
    );
    expect(mapSubmitError(error, ["name"])).toEqual({
      fields: { name: "Too long" },
      form: "Bad day",
    });
  });

  it("maps through aliases and by the first path segment", () => {
    const error = new ApiRequestError({
      message: "x",
      errors: [{ field: "sets/0/weightKg", code: "invalid", message: "Heavy" }],
    });
    expect(mapSubmitError(error, ["weights"], { sets: "weights" }).fields).toEqual({
      weights: "Heavy",
    });
  });

  it("shows a 500 without a body as the form-level error", () => {
    expect(mapSubmitError(apiErrorFrom(500, undefined, true), ["name"])).toEqual({
      fields: {},
      form: "The server couldn't finish this. Try again in a moment.",
    });
  });

  it.each([
    [1, undefined, "1 problem — fix the highlighted field"],
    [3, undefined, "3 problems — fix the highlighted fields"],
    [0, "Could not save", "Could not save"],
  ])("summary heading for %d fields", (n, form, heading) => {
    expect(summaryHeading(n, form)).toBe(heading);
  });
});
