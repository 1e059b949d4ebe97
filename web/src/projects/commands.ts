import { goTo } from "../lib/core/commands/appCommands";
import { registerCommands, registerScope } from "../lib/core/commands/keyboard";
import type { Command } from "../lib/core/commands/types";

/** What the board's commands act on: the focused card, if any. */
export interface BoardContext {
  projectId: string;
  focused(): string | undefined;
  open(itemId: string): void;
  step(itemId: string, direction: "up" | "down" | "left" | "right"): void;
  archive(itemId: string): void;
}

export function boardCommands(): Command<BoardContext>[] {
  const onCard = (ctx: BoardContext) => ctx.focused() !== undefined;
  const step =
    (direction: "up" | "down" | "left" | "right") =>
    (ctx: BoardContext): unknown => {
      const id = ctx.focused();
      if (!id) return false;
      ctx.step(id, direction);
    };
  const base = { category: "Projects", scope: "projects.board" } as const;
  return [
    {
      ...base,
      id: "projects.card.open",
      title: "Open card",
      keys: ["enter"],
      enabled: onCard,
      run: (ctx) => {
        const id = ctx.focused();
        if (!id) return false;
        ctx.open(id);
      },
    },
    {
      ...base,
      id: "projects.card.move-left",
      title: "Move card left",
      keys: ["alt+arrowleft"],
      enabled: onCard,
      run: step("left"),
    },
    {
      ...base,
      id: "projects.card.move-right",
      title: "Move card right",
      keys: ["alt+arrowright"],
      enabled: onCard,
      run: step("right"),
    },
    {
      ...base,
      id: "projects.card.move-up",
      title: "Move card up",
      keys: ["alt+arrowup"],
      enabled: onCard,
      run: step("up"),
    },
    {
      ...base,
      id: "projects.card.move-down",
      title: "Move card down",
      keys: ["alt+arrowdown"],
      enabled: onCard,
      run: step("down"),
    },
    {
      ...base,
      id: "projects.card.archive",
      title: "Archive card",
      keys: ["delete"],
      enabled: onCard,
      run: (ctx) => {
        const id = ctx.focused();
        if (!id) return false;
        ctx.archive(id);
      },
    },
    {
      ...base,
      id: "projects.card.new",
      title: "Create item",
      keys: ["alt+n"],
      run: (ctx) => goTo(`/projects/${ctx.projectId}/items/create`),
    },
  ];
}

let registered = false;
export function registerProjectsCommands(): void {
  if (registered) return;
  registered = true;
  registerScope({ id: "projects.board", title: "Project board", kind: "region" });
  registerCommands(boardCommands() as Command[]);
}
