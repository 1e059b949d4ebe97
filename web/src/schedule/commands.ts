import { registerCommands, registerScope } from "../lib/core/commands/keyboard";
import type { Command } from "../lib/core/commands/types";
import type { ViewId } from "./views";

/** The schedule page's commands, answering while the calendar is shown. */
export interface ScheduleCommandContext {
  step: (direction: 1 | -1) => void;
  goToday: () => void;
  switchView: (view: ViewId) => void;
  addTask: () => void;
  openGuidance: () => void;
}

const viewKeys: { id: ViewId; title: string; key: string }[] = [
  { id: "day", title: "Day view", key: "alt+1" },
  { id: "week", title: "Week view", key: "alt+2" },
  { id: "four-weeks", title: "4 weeks view", key: "alt+3" },
  { id: "month", title: "Month view", key: "alt+4" },
  { id: "quarter", title: "Quarter view", key: "alt+5" },
  { id: "year", title: "Year view", key: "alt+6" },
  { id: "agenda", title: "Schedule view", key: "alt+7" },
];

export function scheduleCommands(): Command<ScheduleCommandContext>[] {
  const base = { category: "Schedule", scope: "schedule" } as const;
  return [
    {
      ...base,
      id: "schedule.view.previous",
      title: "Previous",
      keys: ["alt+arrowleft"],
      run: (c) => c.step(-1),
    },
    {
      ...base,
      id: "schedule.view.next",
      title: "Next",
      keys: ["alt+arrowright"],
      run: (c) => c.step(1),
    },
    {
      ...base,
      id: "schedule.view.today",
      title: "Today",
      keys: ["alt+t"],
      run: (c) => c.goToday(),
    },
    ...viewKeys.map((v) => ({
      ...base,
      id: `schedule.view.${v.id}`,
      title: v.title,
      keys: [v.key],
      run: (c: ScheduleCommandContext) => c.switchView(v.id),
    })),
    {
      ...base,
      id: "schedule.task.new",
      title: "Add task",
      keys: ["alt+n"],
      run: (c) => c.addTask(),
    },
    {
      ...base,
      id: "schedule.guidance.open",
      title: "Show guidance",
      keys: ["alt+g"],
      run: (c) => c.openGuidance(),
    },
  ];
}

let registered = false;

export function registerScheduleCommands(): void {
  if (registered) return;
  registered = true;
  registerScope({ id: "schedule", title: "Schedule", kind: "module" });
  registerCommands(scheduleCommands() as Command[]);
}
