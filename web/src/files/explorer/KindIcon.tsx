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
import { iconTone, kindIcon, type FileIconName, type FileKind } from "../kinds";

const icons: Record<FileIconName, typeof FileIcon> = {
  "file-text": FileText,
  "file-image": FileImage,
  "file-audio": FileHeadphone,
  "file-video": FilePlay,
  "file-slides": Presentation,
  "file-sheet": FileSpreadsheet,
  "file-archive": FileArchive,
  file: FileIcon,
  folder: FolderIcon,
};

/** The icon of a file kind, or of a folder, in the kind's colour. */
export function KindIcon(props: { kind: FileKind | "folder" }) {
  const name = () => (props.kind === "folder" ? "folder" : kindIcon(props.kind));
  return (
    <span class={`files-kind-icon tone-${iconTone(props.kind) ?? "plain"}`} aria-hidden="true">
      <Dynamic component={icons[name()]} size={18} />
    </span>
  );
}
