import { describe, expect, it } from "vitest";
import { stemEnd } from "../../../src/files/names";
import { formatSize } from "../../../src/files/kinds";
import {
  deleteFileForeverTexts,
  deleteFolderForeverTexts,
  emptyTrashQuestion,
  itemCountText,
  moveTitle,
  restoredFileText,
  restoredFolderText,
  storageTexts,
  trashSelectionQuestion,
  trashedFileSummary,
  trashedFolderSummary,
  trashedText,
  usedInLinks,
} from "../../../src/files/texts";

describe("moving to the trash", () => {
  it.each([
    ["one folder", [{ kind: "folder", name: "Week 1" }], 'Moved the folder "Week 1" to the trash.'],
    ["one file", [{ kind: "file", name: "a.pdf" }], 'Moved "a.pdf" to the trash.'],
    [
      "several",
      [
        { kind: "file", name: "a.pdf" },
        { kind: "folder", name: "b" },
      ],
      "Moved 2 items to the trash.",
    ],
  ] as const)("%s", (_n, entries, text) => {
    expect(trashedText(entries)).toBe(text);
  });
});

describe("counts", () => {
  it.each([
    [0, "0 items", "Move 0 items"],
    [1, "1 item", "Move 1 file"],
    [3, "3 items", "Move 2 files and 1 folder"],
  ])("%i", (n, items, title) => {
    const kinds = (["file", "file", "folder"] as const).slice(0, n).map((kind) => ({ kind }));
    expect(itemCountText(n)).toBe(items);
    expect(moveTitle(kinds)).toBe(title);
  });
});

describe("the storage line", () => {
  it("says what is trashed only when something is", () => {
    expect(storageTexts(2048, 0)).toEqual({ used: `${formatSize(2048)} used`, trashed: undefined });
    expect(storageTexts(2048, 512).trashed).toBe(`${formatSize(512)} in the trash`);
  });
});

describe("used in", () => {
  const links = [
    { kind: "note", id: "n1", title: "Lecture" },
    { kind: "chat", id: "c1", title: "" },
    { kind: "note", id: "n2" },
  ] as const;

  it("shows two links with their titles and counts the rest", () => {
    const u = usedInLinks([...links]);
    expect(u.shown.map((l) => [l.title, l.tooltip, l.href])).toEqual([
      ["Lecture", "Note: Lecture", "/notes/n1"],
      ["Untitled chat", "Chat: Untitled chat", "/chats/c1"],
    ]);
    expect(u.more).toEqual({ text: "+1", tooltip: "3 in all" });
  });

  it("names an untitled note and has no rest for two links", () => {
    const u = usedInLinks([links[2]]);
    expect(u.shown[0]!.title).toBe("Untitled");
    expect(u.more).toBeUndefined();
  });
});

describe("the trash page", () => {
  it.each([
    [{ fileCount: 0, folderCount: 0, size: 0 }, "Empty"],
    [{ fileCount: 3, folderCount: 0, size: 10 }, `3 files · ${formatSize(10)}`],
    [{ fileCount: 0, folderCount: 1, size: 0 }, `1 subfolder · ${formatSize(0)}`],
    [{ fileCount: 1, folderCount: 2, size: 5 }, `1 file, 2 subfolders · ${formatSize(5)}`],
  ])("a folder row %o reads %s", (folder, text) => {
    expect(trashedFolderSummary(folder)).toBe(text);
  });

  it("a file row names the folder it came from when known", () => {
    expect(trashedFileSummary({ size: 7, folderName: "Week 1" })).toBe(
      `${formatSize(7)} · from "Week 1"`,
    );
    expect(trashedFileSummary({ size: 7 })).toBe(formatSize(7));
  });

  it.each([
    [
      "a folder",
      restoredFolderText({ id: "f1", name: "Week 1" }),
      'Restored the folder "Week 1" with what was trashed with it to Files.',
      "/files/f1",
    ],
    [
      "a file from a folder",
      restoredFileText({ name: "a.pdf", folderId: "f1" }),
      'Restored "a.pdf" to its folder.',
      "/files/f1",
    ],
    [
      "a file from the top",
      restoredFileText({ name: "a.pdf", folderId: null }),
      'Restored "a.pdf" to Files.',
      "/files",
    ],
  ])("restoring %s", (_n, t, text, href) => {
    expect(t.before + t.link.label + t.after).toBe(text);
    expect(t.link.href).toBe(href);
  });

  it("deleting a folder forever says what goes with it, unless it is empty", () => {
    const full = deleteFolderForeverTexts({ name: "Week 1", fileCount: 2, folderCount: 1 });
    expect(full).toMatchObject({
      title: 'Delete the folder "Week 1"?',
      body: "Everything inside it (2 files, 1 subfolder) goes too. This can't be undone.",
      confirm: "Delete folder",
      cancel: "Keep folder",
    });
    expect(deleteFolderForeverTexts({ name: "E", fileCount: 0, folderCount: 0 }).body).toBe(
      "This can't be undone.",
    );
  });

  it("deleting a file forever asks with its name", () => {
    expect(deleteFileForeverTexts({ name: "a.pdf" })).toMatchObject({
      title: 'Delete the file "a.pdf"?',
      body: "This can't be undone.",
      confirm: "Delete file",
      cancel: "Keep file",
    });
  });

  it.each([
    [
      { count: 3, more: false },
      { count: 1, more: false },
      "Delete 3 folders and 1 file in the trash?",
    ],
    [
      { count: 100, more: true },
      { count: 2, more: false },
      "Delete 100+ folders and 2 files in the trash?",
    ],
    [{ count: 0, more: false }, { count: 100, more: true }, "Delete 100+ files in the trash?"],
    [{ count: 1, more: false }, { count: 0, more: false }, "Delete 1 folder in the trash?"],
  ])("emptying the trash with %o folders and %o files", (folders, files, title) => {
    const t = emptyTrashQuestion(folders, files);
    expect(t.title).toBe(title);
    expect([t.body, t.confirm, t.cancel]).toEqual([
      "This can't be undone.",
      "Empty trash",
      "Keep them",
    ]);
  });
});

describe("bulk trash and rename", () => {
  it.each([
    [["file", "file"], "Move 2 files to the trash?"],
    [["file", "folder"], "Move 1 file and 1 folder to the trash?"],
    [["folder", "folder", "file"], "Move 1 file and 2 folders to the trash?"],
  ] as const)("%j asks %j", (kinds, title) => {
    expect(trashSelectionQuestion(kinds.map((kind) => ({ kind }))).title).toBe(title);
  });

  it.each([
    ["report.final.pdf", "file", "report.final".length],
    ["notes", "file", 5],
    [".env", "file", 4],
    ["photos.2024", "folder", 11],
  ] as const)("rename of %j (%s) selects %i characters", (name, kind, end) => {
    expect(stemEnd(name, kind)).toBe(end);
  });
});
