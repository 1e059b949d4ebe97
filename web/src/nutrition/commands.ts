import { registerCommands, registerScope } from "../lib/core/commands/keyboard";
import type { Command } from "../lib/core/commands/types";

/** What the day page gives its commands. */
export interface DayCommandContext {
  go: (path: string) => void;
  previous: string;
  next: string;
  today: string;
  add: string;
  onToday: boolean;
}

const base = { category: "Nutrition", scope: "nutrition.day" } as const;

export function dayCommands(): Command<DayCommandContext>[] {
  return [
    {
      ...base,
      id: "nutrition.day.previous",
      title: "Previous day",
      keys: ["["],
      run: (c) => c.go(c.previous),
    },
    { ...base, id: "nutrition.day.next", title: "Next day", keys: ["]"], run: (c) => c.go(c.next) },
    {
      ...base,
      id: "nutrition.day.today",
      title: "Back to today",
      keys: ["t"],
      enabled: (c) => !c.onToday,
      run: (c) => (c.onToday ? false : c.go(c.today)),
    },
    { ...base, id: "nutrition.day.add", title: "Add food", keys: ["a"], run: (c) => c.go(c.add) },
  ];
}

let registered = false;
export function registerNutritionCommands(): void {
  if (registered) return;
  registered = true;
  registerScope({ id: "nutrition.day", title: "Nutrition day", kind: "module" });
  registerCommands(dayCommands() as unknown as Command[]);
}
