import { describe, expect, it } from "vitest";
import {
  directoriesOf,
  filesFromDrop,
  filesFromEntries,
  filesFromPicker,
  type DroppedEntry,
} from "../../../src/files/uploads/collect";

const file = (name: string, relativePath = "") => {
  const f = new File(["x"], name);
  Object.defineProperty(f, "webkitRelativePath", { value: relativePath });
  return f;
};

/** A dropped file entry. */
const fileEntry = (name: string) => ({
  name,
  isFile: true,
  isDirectory: false,
  file: (ok: (f: File) => void) => setTimeout(() => ok(file(name)), 0),
});

/** A dropped directory whose reader hands out its entries in batches of `batch`. */
const dirEntry = (name: string, children: DroppedEntry[], batch = 2) => ({
  name,
  isFile: false,
  isDirectory: true,
  createReader() {
    let at = 0;
    return {
      readEntries(ok: (b: DroppedEntry[]) => void) {
        const next = children.slice(at, at + batch);
        at += next.length;
        setTimeout(() => ok(next), 0);
      },
    };
  },
});

const shape = (files: { file: File; directories: string[] }[]) =>
  files.map((f) => [f.file.name, f.directories.join("/")]);

describe("collecting from a picker", () => {
  it.each([
    ["course/week1/slides.pdf", ["course", "week1"]],
    ["course/notes.txt", ["course"]],
    ["notes.txt", []],
    ["", []],
  ])("%j has the directories %j", (path, dirs) => {
    expect(directoriesOf(path)).toEqual(dirs);
  });

  it("keeps the chosen files with their folders and leaves system clutter out", () => {
    const picked = filesFromPicker([
      file("slides.pdf", "course/week1/slides.pdf"),
      file(".DS_Store", "course/.DS_Store"),
      file("Thumbs.db", "course/week1/Thumbs.db"),
      file("desktop.ini", "course/desktop.ini"),
      file("notes.txt", "course/notes.txt"),
      file("loose.pdf"),
    ]);
    expect(shape(picked)).toEqual([
      ["slides.pdf", "course/week1"],
      ["notes.txt", "course"],
      ["loose.pdf", ""],
    ]);
  });
});

describe("collecting from a drop", () => {
  // Five entries in week1 need three batches, so a walk that stops after the first misses files.
  const course = () =>
    dirEntry("course", [
      dirEntry("week1", [
        fileEntry("slides.pdf"),
        fileEntry("a.txt"),
        fileEntry(".DS_Store"),
        fileEntry("b.txt"),
        fileEntry("c.txt"),
      ]),
      fileEntry("notes.txt"),
      fileEntry("Thumbs.db"),
    ]);

  it("walks dropped directories until a reader's batch comes back empty", async () => {
    const files = await filesFromEntries([course(), fileEntry("loose.pdf")]);
    expect(shape(files)).toEqual([
      ["slides.pdf", "course/week1"],
      ["a.txt", "course/week1"],
      ["b.txt", "course/week1"],
      ["c.txt", "course/week1"],
      ["notes.txt", "course"],
      ["loose.pdf", ""],
    ]);
  });

  const transfer = (items: { kind: string; entry: unknown }[], files: File[]) =>
    ({
      items: items.map((i) => ({ kind: i.kind, webkitGetAsEntry: () => i.entry })),
      files,
    }) as unknown as DataTransfer;

  it("reads the entries of every dropped item", async () => {
    const data = transfer([{ kind: "file", entry: course() }], [file("course")]);
    expect((await filesFromDrop(data)).map((f) => f.file.name)).toContain("c.txt");
  });

  it("uses the plain file list when an item cannot be read as an entry", async () => {
    const data = transfer(
      [
        { kind: "file", entry: fileEntry("a.pdf") },
        { kind: "file", entry: null },
      ],
      [file("a.pdf"), file("b.pdf"), file(".DS_Store")],
    );
    expect(shape(await filesFromDrop(data))).toEqual([
      ["a.pdf", ""],
      ["b.pdf", ""],
    ]);
  });
});
