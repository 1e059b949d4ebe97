/**
 * File kinds, content types by extension and size formatting.
 * (Contract placeholder: the uploads developer replaces the bodies.)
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

/** The content type for a file: its own type, else by extension, else "". */
export function contentTypeFor(name: string, type: string): string {
  void name;
  return type;
}

/** The kind of a file from its content type, or from its name's extension when the type is empty. */
export function kindOf(contentType: string, name: string): FileKind {
  void contentType;
  void name;
  return "other";
}

/** The label shown in the Kind column ("PDF", "Image", …, "File"). */
export function kindLabel(kind: FileKind): string {
  return kind;
}

/** "<n> B", "1.5 KB", "12 MB", … */
export function formatSize(bytes: number): string {
  return `${bytes} B`;
}
