import { typed } from "../lib/core/api/operations";
import type { Page } from "../lib/core/records/pages";
import type { Diagram } from "./types";

/** The diagrams operations of the service API, with their request and answer types. */
export const diagramsApi = {
  list: typed<never, Page<Diagram>>("GET /api/diagrams"),
  create: typed<{ name: string }, Diagram>("POST /api/diagrams"),
  get: typed<never, Diagram>("GET /api/diagrams/{diagramId}"),
  update: typed<{ name?: string; scene?: string; version?: number }, Diagram>(
    "PATCH /api/diagrams/{diagramId}",
  ),
  trash: typed<never, unknown>("DELETE /api/diagrams/{diagramId}"),
  restore: typed<never, Diagram>("POST /api/diagrams/{diagramId}/restore"),
  purge: typed<never, unknown>("DELETE /api/diagrams/{diagramId}/purge"),
  trashed: typed<never, Page<Diagram>>("GET /api/diagrams/trash"),
  emptyTrash: typed<never, unknown>("DELETE /api/diagrams/trash"),
};
