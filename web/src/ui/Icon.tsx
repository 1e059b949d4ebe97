import type { JSX } from "solid-js";
import { Dynamic } from "solid-js/web";
import House from "lucide-solid/icons/house";
import MessagesSquare from "lucide-solid/icons/messages-square";
import FolderKanban from "lucide-solid/icons/folder-kanban";
import NotebookPen from "lucide-solid/icons/notebook-pen";
import Files from "lucide-solid/icons/files";
import Shapes from "lucide-solid/icons/shapes";
import CalendarDays from "lucide-solid/icons/calendar-days";
import Dumbbell from "lucide-solid/icons/dumbbell";
import Apple from "lucide-solid/icons/apple";
import ChartLine from "lucide-solid/icons/chart-line";
import Target from "lucide-solid/icons/target";
import Layers from "lucide-solid/icons/layers";
import Timer from "lucide-solid/icons/timer";
import Search from "lucide-solid/icons/search";
import SquareTerminal from "lucide-solid/icons/square-terminal";
import BookOpen from "lucide-solid/icons/book-open";
import Vote from "lucide-solid/icons/vote";
import MessageSquareText from "lucide-solid/icons/message-square-text";
import Keyboard from "lucide-solid/icons/keyboard";

type IconComponent = (props: { size?: number; "aria-hidden"?: boolean | "true" }) => JSX.Element;

const icons: Record<string, IconComponent> = {
  home: House,
  chats: MessagesSquare,
  projects: FolderKanban,
  notes: NotebookPen,
  files: Files,
  diagrams: Shapes,
  schedule: CalendarDays,
  fitness: Dumbbell,
  nutrition: Apple,
  metrics: ChartLine,
  goals: Target,
  flashcards: Layers,
  timer: Timer,
  search: Search,
  command: SquareTerminal,
  docs: BookOpen,
  vote: Vote,
  feedback: MessageSquareText,
  keyboard: Keyboard,
};

/** An icon of the set by the navigation's icon name. */
export function NavIcon(props: { name: string; size?: number }) {
  return (
    <Dynamic component={icons[props.name] ?? House} size={props.size ?? 18} aria-hidden="true" />
  );
}
