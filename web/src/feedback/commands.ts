import { goTo } from "../lib/core/commands/appCommands";
import { registerCommands } from "../lib/core/commands/keyboard";
import type { Command } from "../lib/core/commands/types";

/** The palette command of feedback (no keys). */
export function feedbackCommands(): Command[] {
  return [
    {
      id: "feedback.new",
      title: "Send feedback",
      category: "Feedback",
      scope: "app",
      run: () => goTo("/feedback"),
    },
  ];
}

let registered = false;
export function registerFeedbackCommands(): void {
  if (registered) return;
  registered = true;
  registerCommands(feedbackCommands());
}
