import { mutation, query } from "../lib/core/cache";
import type { Page } from "../lib/core/records/pages";
import { diagramsApi } from "./api";
import type { Diagram } from "./types";

/** The diagrams area's query keys, cached queries and mutations. */
export const diagramsKeys = { list: "diagrams:list", trash: "diagrams:trash" } as const;

export const PAGE_LIMIT = 12;

export const diagramsPage = query(
  (q: string, cursor: string | undefined): Promise<Page<Diagram>> =>
    diagramsApi.list({ query: { q: q || undefined, cursor, limit: PAGE_LIMIT } }),
  diagramsKeys.list,
);

export const trashPage = query(
  (cursor: string | undefined): Promise<Page<Diagram>> =>
    diagramsApi.trashed({ query: { cursor, limit: PAGE_LIMIT } }),
  diagramsKeys.trash,
);

/** The canvas reads the diagram fresh each time; it is not cached. */
export const loadDiagram = (id: string) => diagramsApi.get({ path: { diagramId: id } });

export const createDiagram = mutation(
  (name: string) => diagramsApi.create({ body: { name } }),
  [diagramsKeys.list],
);

export const renameDiagram = mutation(
  (id: string, name: string) => diagramsApi.update({ path: { diagramId: id }, body: { name } }),
  [diagramsKeys.list],
);

export const trashDiagram = mutation(
  (id: string) => diagramsApi.trash({ path: { diagramId: id } }),
  [diagramsKeys.list, diagramsKeys.trash],
);

export const restoreDiagram = mutation(
  (id: string) => diagramsApi.restore({ path: { diagramId: id } }),
  [diagramsKeys.list, diagramsKeys.trash],
);

export const purgeDiagram = mutation(
  (id: string) => diagramsApi.purge({ path: { diagramId: id } }),
  [diagramsKeys.trash],
);

export const emptyDiagramTrash = mutation(() => diagramsApi.emptyTrash(), [diagramsKeys.trash]);

/** A scene save; the list shows the new edit time when it is next read. */
export const saveScene = (id: string, scene: string, version: number, keepalive = false) =>
  diagramsApi.update({ path: { diagramId: id }, body: { scene, version }, keepalive });
