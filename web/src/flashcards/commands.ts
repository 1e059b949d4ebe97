import { registerCommands } from "../lib/core/commands/keyboard";
import type { Command } from "../lib/core/commands/types";

/** What the review page gives its commands. */
export interface ReviewCommandContext {
  exit: () => void;
  canRate: () => boolean;
  rate: (rating: number) => void;
}

const ratings = [
  ["again", "Again", "1"],
  ["hard", "Hard", "2"],
  ["good", "Good", "3"],
  ["easy", "Easy", "4"],
] as const;

export function reviewCommands(): Command<ReviewCommandContext>[] {
  return [
    {
      id: "flashcards.exit",
      title: "Leave the review",
      category: "Flashcards",
      scope: "flashcards.review",
      keys: ["escape"],
      run: (ctx) => ctx.exit(),
    },
    ...ratings.map(([id, name, key], i): Command<ReviewCommandContext> => ({
      id: `flashcards.rate.${id}`,
      title: `Rate ${name}`,
      category: "Flashcards",
      scope: "flashcards.review.answer",
      keys: [key],
      mutates: true,
      enabled: (ctx) => ctx.canRate(),
      run: (ctx) => ctx.rate(i + 1),
    })),
  ];
}

let registered = false;
export function registerReviewCommands(): void {
  if (registered) return;
  registered = true;
  registerCommands(reviewCommands() as Command[]);
}
