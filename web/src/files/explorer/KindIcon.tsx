import { Dynamic } from "solid-js/web";
import FileIcon from "lucide-solid/icons/file";
import FileArchive from "lucide-solid/icons/file-archive";
import FileHeadphone from "lucide-solid/icons/file-headphone";
import FileImage from "lucide-solid/icons/file-image";
import FilePlay from "lucide-solid/icons/file-play";
import FileSpreadsheet from "lucide-solid/icons/file-spreadsheet";
import FileText from "lucide-solid/icons/file-text";
import FolderIcon from "lucide-solid/icons/folder";
import Presentation from "lucide-solid/icons/presentation";
import type { FileKind } from "../kinds";

const icons: Record<FileKind, typeof FileIcon> = {
  pdf: FileText,
  image: FileImage,
  audio: FileHeadphone,
  video: FilePlay,
  slides: Presentation,
  spreadsheet: FileSpreadsheet,
  document: FileText,
  text: FileText,
  archive: FileArchive,
  other: FileIcon,
};

/** The icon of a file kind, or of a folder (in the accent colour; PDFs in the danger colour). */
export function KindIcon(props: { kind: FileKind | "folder" }) {
  return (
    <span class={`files-kind-icon kind-${props.kind}`} aria-hidden="true">
      <Dynamic component={props.kind === "folder" ? FolderIcon : icons[props.kind]} size={18} />
    </span>
  );
}
