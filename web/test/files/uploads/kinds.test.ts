import { describe, expect, it } from "vitest";
import {
  contentTypeFor,
  extensionOf,
  formatSize,
  kindIcon,
  kindLabel,
  kindOf,
} from "../../../src/files/kinds";

describe("file kinds", () => {
  it.each([
    // type, name, kind
    ["", "report.PDF", "pdf"],
    ["application/pdf", "x", "pdf"],
    ["image/heic", "photo", "image"],
    ["", "song.m4a", "audio"],
    ["", "clip.MOV", "video"],
    ["", "deck.pptx", "slides"],
    ["", "talk.key", "slides"],
    ["application/vnd.ms-powerpoint", "a", "slides"],
    ["", "grades.xlsx", "spreadsheet"],
    ["", "grades.csv", "spreadsheet"],
    ["application/vnd.ms-excel", "a", "spreadsheet"],
    ["", "essay.docx", "document"],
    ["", "essay.odt", "document"],
    ["", "letter.rtf", "document"],
    // An e-book is a document even though its type names zip.
    ["", "book.epub", "document"],
    ["", "readme.md", "text"],
    ["text/plain; charset=utf-8", "a", "text"],
    ["", "data.json", "text"],
    ["", "bundle.zip", "archive"],
    ["application/x-tar", "a", "archive"],
    ["application/gzip", "a", "archive"],
    ["application/x-7z-compressed", "a", "archive"],
    ["", "tool.exe", "other"],
    ["", "Makefile", "other"],
    // A leading dot does not start an extension.
    ["", ".pdf", "other"],
    // The file's own type wins over its extension.
    ["image/png", "scan.pdf", "image"],
  ])("%j named %j is %s", (type, name, kind) => {
    expect(kindOf(type, name)).toBe(kind);
  });

  it("labels and icons: PDFs and documents share the text icon, each kind has its own label", () => {
    expect([kindLabel("pdf"), kindIcon("pdf")]).toEqual(["PDF", "file-text"]);
    expect([kindLabel("slides"), kindIcon("slides")]).toEqual(["Presentation", "file-slides"]);
    expect([kindLabel("spreadsheet"), kindIcon("spreadsheet")]).toEqual([
      "Spreadsheet",
      "file-sheet",
    ]);
    expect([kindLabel("other"), kindIcon("other")]).toEqual(["File", "file"]);
  });
});

describe("content types by extension", () => {
  it.each([
    ["report.PDF", "", "application/pdf"],
    ["notes.markdown", "", "text/markdown"],
    ["photo.JPEG", "", "image/jpeg"],
    ["deck.odp", "", "application/vnd.oasis.opendocument.presentation"],
    ["voice.wav", "", "audio/wav"],
    ["scan.pdf", "image/png", "image/png"],
    ["archive.rar", "", ""],
    ["no-extension", "", ""],
    // Names that are also Object members are not extensions of the table.
    ["x.constructor", "", ""],
    ["x.toString", "", ""],
  ])("%s with type %j is sent as %j", (name, type, sent) => {
    expect(contentTypeFor(name, type)).toBe(sent);
  });

  it.each([
    ["a.b.TXT", "txt"],
    [".bashrc", ""],
    ["name.", ""],
    ["plain", ""],
  ])("the extension of %s is %j", (name, ext) => {
    expect(extensionOf(name)).toBe(ext);
  });
});

describe("sizes", () => {
  const KB = 1024;
  const MB = KB * KB;
  const TB = MB * MB;
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [10752, "11 KB"],
    [12 * MB, "12 MB"],
    [1.5 * MB, "1.5 MB"],
    // Rounding up to ten drops the decimal; rounding up to 1024 moves to the next unit.
    [10 * KB - 1, "10 KB"],
    [MB - 1, "1.0 MB"],
    [3 * MB * KB, "3.0 GB"],
    [5 * TB, "5.0 TB"],
    // TB is the largest unit.
    [2048 * TB, "2048 TB"],
  ])("%d bytes show as %s", (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });
});
