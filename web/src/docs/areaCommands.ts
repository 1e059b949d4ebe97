import { registerFilesCommands } from "../files/commands";
import { registerReviewCommands } from "../flashcards/commands";
import { registerNotesCommands } from "../notes/commands";

/**
 * The help pages name the commands of every area, so the areas' commands are registered
 * before a page is filled in, whether or not their pages were opened. One line per area.
 */
export function registerAreaCommands(): void {
  registerNotesCommands();
  registerFilesCommands();
  registerReviewCommands();
}
