// The graph's own query: the links between notes and the tags' colours (GET /api/notes/graph).
import { query } from "../../lib/core/cache";
import { notesApi } from "../api";
import { keys } from "../data";
import { graphDataOf, type GraphData } from "./graphData";

export const notesGraph = query(
  async (): Promise<GraphData> => graphDataOf(await notesApi.graph()),
  keys.graph,
);
