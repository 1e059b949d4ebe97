import { mutation, query, revalidate } from "../lib/core/cache";
import { projectsApi } from "./api";
import type { CardInput, Move } from "./types";

/** The projects area's query keys. */
export const projectsKeys = {
  list: "projects:list",
  board: "projects:board",
  item: "projects:item",
  archived: "projects:archived-items",
} as const;

const boardKeys = [projectsKeys.board, projectsKeys.item, projectsKeys.archived];
const timerKeys = ["timers:list", "timers:timer", "timers:run"];
const metricLogKeys = ["metrics:log-page", "metrics:log-entry", "metrics:days", "metrics:series"];
const renameKeys = [
  projectsKeys.list,
  ...boardKeys,
  ...timerKeys,
  "metrics:list",
  "metrics:metric",
  ...metricLogKeys,
  "goals:list",
  "goals:goal",
  "goals:series",
  "schedule:schedules",
  "search:all",
];

export const projectsPage = query(
  (archived: boolean, cursor?: string) =>
    projectsApi.list({ query: archived ? { archived: true, cursor } : { cursor } }),
  projectsKeys.list,
);
export const boardById = query(
  (projectId: string) => projectsApi.board({ path: { projectId } }),
  projectsKeys.board,
);
export const cardById = query(
  (itemId: string) => projectsApi.item({ path: { itemId } }),
  projectsKeys.item,
);
export const archivedCards = query(
  (projectId: string, cursor?: string) =>
    projectsApi.archivedItems({ path: { projectId }, query: { cursor } }),
  projectsKeys.archived,
);

export const createProject = mutation(
  (name: string) => projectsApi.create({ body: { name } }),
  [projectsKeys.list, "search:all"],
);
export const renameProject = mutation(
  (projectId: string, name: string) => projectsApi.rename({ path: { projectId }, body: { name } }),
  renameKeys,
);
export const archiveProject = mutation(
  (projectId: string, archived: boolean) =>
    projectsApi.archive({ path: { projectId }, body: { archived } }),
  renameKeys,
);
export const deleteProject = mutation(
  (projectId: string) => projectsApi.remove({ path: { projectId } }),
  renameKeys,
);
export const moveProject = mutation(
  (projectId: string, index: number) => projectsApi.move({ path: { projectId }, body: { index } }),
  [projectsKeys.list, ...boardKeys, ...timerKeys],
);
export const setColumns = mutation(
  (projectId: string, statuses: string[], renames: Record<string, string>) =>
    projectsApi.setStatuses({ path: { projectId }, body: { statuses, renames } }),
  [projectsKeys.list, ...boardKeys, ...timerKeys],
);
export const createCard = mutation(
  (projectId: string, input: CardInput) =>
    projectsApi.createItem({ path: { projectId }, body: input }),
  [projectsKeys.board, "search:all"],
);
export const updateCard = mutation(
  (itemId: string, input: CardInput) => projectsApi.updateItem({ path: { itemId }, body: input }),
  [...boardKeys, ...timerKeys, ...metricLogKeys, "search:all"],
);
export const deleteCard = mutation(
  (itemId: string) => projectsApi.removeItem({ path: { itemId } }),
  [...boardKeys, ...timerKeys, ...metricLogKeys, "search:all"],
);
export const moveCard = mutation(
  (itemId: string, status: string, index: number) =>
    projectsApi.moveItem({ path: { itemId }, body: { status, index } }),
  boardKeys,
);
export const archiveCard = mutation(
  (itemId: string, archived: boolean) =>
    projectsApi.archiveItem({ path: { itemId }, body: { archived } }),
  [...boardKeys, "search:all"],
);
export const archiveColumn = mutation(
  (projectId: string, status: string) =>
    projectsApi.archiveColumn({ path: { projectId }, body: { status } }),
  [...boardKeys, "search:all"],
);

/** One Reorder request; the board keys are refreshed whether it succeeds or fails. */
export async function reorderCards(projectId: string, moves: Move[]): Promise<void> {
  try {
    await projectsApi.reorder({ path: { projectId }, body: { moves } });
  } finally {
    await revalidate(boardKeys);
  }
}

export const reloadBoard = () => revalidate(boardKeys);
export const reloadProjects = () => revalidate([projectsKeys.list]);
