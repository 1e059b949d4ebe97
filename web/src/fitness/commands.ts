import { registerCommands, registerScope } from "../lib/core/commands/keyboard";
import type { Command } from "../lib/core/commands/types";

/** What the workout commands act on while a live workout page is shown. */
export interface WorkoutContext {
  canLog(): boolean;
  log(): Promise<unknown>;
  hasCurrent(): boolean;
  skipSet(): void;
  resting(): boolean;
  skipRest(): void;
  adjustRest(seconds: number): void;
  finish(): void;
}

export function workoutCommands(): Command<WorkoutContext>[] {
  const base = { category: "Workout", scope: "fitness.workout", icon: "fitness" } as const;
  return [
    {
      ...base,
      id: "fitness.workout.done",
      title: "Log this set",
      keys: ["mod+enter"],
      exclusive: true,
      mutates: true,
      enabled: (c) => c.canLog(),
      run: (c) => (c.canLog() ? c.log() : false),
    },
    {
      ...base,
      id: "fitness.workout.skip-set",
      title: "Skip set",
      enabled: (c) => c.hasCurrent(),
      run: (c) => c.skipSet(),
    },
    {
      ...base,
      id: "fitness.workout.skip-rest",
      title: "Skip rest",
      enabled: (c) => c.resting(),
      run: (c) => c.skipRest(),
    },
    {
      ...base,
      id: "fitness.workout.rest-longer",
      title: "Add 15 seconds",
      enabled: (c) => c.resting(),
      run: (c) => c.adjustRest(15),
    },
    {
      ...base,
      id: "fitness.workout.rest-shorter",
      title: "Take off 15 seconds",
      enabled: (c) => c.resting(),
      run: (c) => c.adjustRest(-15),
    },
    {
      ...base,
      id: "fitness.workout.finish",
      title: "Finish workout",
      mutates: true,
      run: (c) => c.finish(),
    },
  ];
}

let registered = false;
export function registerFitnessCommands(): void {
  if (registered) return;
  registered = true;
  registerScope({ id: "fitness.workout", title: "Workout", kind: "module" });
  registerCommands(workoutCommands());
}
