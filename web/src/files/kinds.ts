/**
 * File kinds, content types by extension and size formatting. A file's kind comes from its
 * content type, or, when that is empty, from the type its name's extension stands for.
 */
export type FileKind =
  | "pdf"
  | "image"
  | "audio"
  | "video"
  | "slides"
  | "spreadsheet"
  | "document"
  | "text"
  | "archive"
  | "other";

/** The extension of a name: the part after the last "." unless that "." is the first character, lower-cased; "" when none. */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
}

/** Content types for the extensions browsers often give no type for. */
const typesByExtension: Readonly<Record<string, string>> = {
  pdf: "application/pdf",
  doc: "application/msword",
  docx: "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  odt: "application/vnd.oasis.opendocument.text",
  rtf: "application/rtf",
  ppt: "application/vnd.ms-powerpoint",
  pptx: "application/vnd.openxmlformats-officedocument.presentationml.presentation",
  odp: "application/vnd.oasis.opendocument.presentation",
  key: "application/vnd.apple.keynote",
  xls: "application/vnd.ms-excel",
  xlsx: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  ods: "application/vnd.oasis.opendocument.spreadsheet",
  csv: "text/csv",
  txt: "text/plain",
  md: "text/markdown",
  markdown: "text/markdown",
  json: "application/json",
  epub: "application/epub+zip",
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  heic: "image/heic",
  svg: "image/svg+xml",
  mp3: "audio/mpeg",
  m4a: "audio/mp4",
  wav: "audio/wav",
  mp4: "video/mp4",
  mov: "video/quicktime",
  webm: "video/webm",
  zip: "application/zip",
};

/** The content type an extension stands for, or "" for any other extension. */
export function contentTypeOfExtension(extension: string): string {
  return Object.hasOwn(typesByExtension, extension) ? typesByExtension[extension] : "";
}

/** The content type for a file: its own type, else by extension, else "". */
export function contentTypeFor(name: string, type: string): string {
  return type !== "" ? type : contentTypeOfExtension(extensionOf(name));
}

const anyOf = (type: string, parts: readonly string[]) => parts.some((p) => type.includes(p));

/** The first rule that matches a content type decides its kind. */
const rules: readonly [FileKind, (type: string) => boolean][] = [
  ["pdf", (t) => t === "application/pdf"],
  ["image", (t) => t.startsWith("image/")],
  ["audio", (t) => t.startsWith("audio/")],
  ["video", (t) => t.startsWith("video/")],
  ["slides", (t) => anyOf(t, ["presentation", "powerpoint", "keynote"])],
  ["spreadsheet", (t) => anyOf(t, ["spreadsheet", "excel", "text/csv"])],
  ["document", (t) => anyOf(t, ["wordprocessing", "msword", "opendocument.text", "rtf", "epub"])],
  ["text", (t) => t.startsWith("text/") || t === "application/json"],
  ["archive", (t) => anyOf(t, ["zip", "tar", "gzip", "x-7z", "rar"])],
];

/** The kind of a file from its content type, or from its name's extension when the type is empty. */
export function kindOf(contentType: string, name: string): FileKind {
  // Parameters such as "; charset=utf-8" do not change the kind.
  const type = contentTypeFor(name, contentType.trim()).split(";")[0].trim().toLowerCase();
  for (const [kind, matches] of rules) if (matches(type)) return kind;
  return "other";
}

const labels: Readonly<Record<FileKind, string>> = {
  pdf: "PDF",
  image: "Image",
  audio: "Audio",
  video: "Video",
  slides: "Presentation",
  spreadsheet: "Spreadsheet",
  document: "Document",
  text: "Text",
  archive: "Archive",
  other: "File",
};

/** The label shown in the Kind column ("PDF", "Image", …, "File"). */
export function kindLabel(kind: FileKind): string {
  return labels[kind];
}

/** The Kind column's text for folders. */
export const FOLDER_LABEL = "Folder";

export type FileIconName =
  | "file-text"
  | "file-image"
  | "file-audio"
  | "file-video"
  | "file-slides"
  | "file-sheet"
  | "file-archive"
  | "file"
  | "folder";

const icons: Readonly<Record<FileKind, FileIconName>> = {
  pdf: "file-text",
  image: "file-image",
  audio: "file-audio",
  video: "file-video",
  slides: "file-slides",
  spreadsheet: "file-sheet",
  document: "file-text",
  text: "file-text",
  archive: "file-archive",
  other: "file",
};

/** The icon of a kind; "folder" is the folders' icon. */
export function kindIcon(kind: FileKind): FileIconName {
  return icons[kind];
}

/** The colour an icon is drawn in: PDFs in the danger colour, folders in the accent colour. */
export function iconTone(kind: FileKind | "folder"): "danger" | "accent" | undefined {
  return kind === "pdf" ? "danger" : kind === "folder" ? "accent" : undefined;
}

const units = ["KB", "MB", "GB", "TB"] as const;

/**
 * "<n> B" below 1024 bytes; above, in the largest unit up to TB that keeps the value below 1024,
 * with one decimal below 10 ("1.5 MB") and whole numbers from 10 on ("12 MB"). Rounding never
 * shows "10.0" or "1024": those move on to "10" and the next unit.
 */
export function formatSize(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes < 1024) return `${Math.max(0, Math.round(bytes || 0))} B`;
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit++;
  }
  if (Math.round(value) >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit++;
  }
  const oneDecimal = Math.round(value * 10) / 10;
  const text = oneDecimal < 10 ? oneDecimal.toFixed(1) : String(Math.round(value));
  return `${text} ${units[unit]}`;
}
