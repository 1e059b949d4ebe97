import { typed } from "../lib/core/api/operations";
import type { Page } from "../lib/core/records/pages";
import type { Board, Card, CardInput, Move, Project } from "./types";

/** The projects and project-items operations of the service API. */
export const projectsApi = {
  list: typed<never, Page<Project>>("GET /api/projects"),
  board: typed<never, Board>("GET /api/projects/{projectId}"),
  create: typed<{ name: string; statuses?: string[] }, Project>("POST /api/projects"),
  rename: typed<{ name: string }, Project>("PATCH /api/projects/{projectId}"),
  archive: typed<{ archived: boolean }, Project>("PUT /api/projects/{projectId}/archived"),
  remove: typed<never, unknown>("DELETE /api/projects/{projectId}"),
  move: typed<{ index: number }, Project>("POST /api/projects/{projectId}/move"),
  setStatuses: typed<{ statuses: string[]; renames: Record<string, string> }, Project>(
    "PUT /api/projects/{projectId}/statuses",
  ),
  archivedItems: typed<never, Page<Card>>("GET /api/projects/{projectId}/archived-items"),
  archiveColumn: typed<{ status: string }, { archived: number; itemIds: string[] }>(
    "POST /api/projects/{projectId}/archive-column",
  ),
  createItem: typed<CardInput, Card>("POST /api/projects/{projectId}/items"),
  reorder: typed<{ moves: Move[] }, Board>("POST /api/projects/{projectId}/items/move"),
  item: typed<never, Card>("GET /api/project-items/{itemId}"),
  updateItem: typed<CardInput, Card>("PATCH /api/project-items/{itemId}"),
  removeItem: typed<never, unknown>("DELETE /api/project-items/{itemId}"),
  moveItem: typed<{ status: string; index: number }, Card>("POST /api/project-items/{itemId}/move"),
  archiveItem: typed<{ archived: boolean }, Card>("PUT /api/project-items/{itemId}/archived"),
};
