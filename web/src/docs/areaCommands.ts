import "../diagrams/commands";
import { registerFeedbackCommands } from "../feedback/commands";
import { registerFilesCommands } from "../files/commands";
import { registerFitnessCommands } from "../fitness/commands";
import { registerReviewCommands } from "../flashcards/commands";
import { registerMetricsCommands } from "../metrics/commands";
import { registerNotesCommands } from "../notes/commands";
import { registerNutritionCommands } from "../nutrition/commands";
import { registerProjectsCommands } from "../projects/commands";
import { registerScheduleCommands } from "../schedule/commands";
import { registerTimersCommands } from "../timers/commands";

/**
 * The help pages name the commands of every area, so the areas' commands are registered
 * before a page is filled in, whether or not their pages were opened. One line per area (the
 * diagram commands register when their module loads).
 */
export function registerAreaCommands(): void {
  registerNotesCommands();
  registerFilesCommands();
  registerReviewCommands();
  registerMetricsCommands();
  registerScheduleCommands();
  registerFitnessCommands();
  registerProjectsCommands();
  registerTimersCommands();
  registerNutritionCommands();
  registerFeedbackCommands();
}
