import "../diagrams/commands";
import { registerFilesCommands } from "../files/commands";
import { registerFitnessCommands } from "../fitness/commands";
import { registerReviewCommands } from "../flashcards/commands";
import { registerMetricsCommands } from "../metrics/commands";
import { registerNotesCommands } from "../notes/commands";
import { registerScheduleCommands } from "../schedule/commands";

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
}
