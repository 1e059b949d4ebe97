// The graph engine's page side, as the web client uses it: the controller that owns the canvas
// and its worker, the message types, the graph preparation and the test graphs. They live with
// the engine (graph/web/src); this module is the one place the client imports them from.
export { GraphController } from "../../../../graph/web/src/controller";
export type { GraphEffects, Palette } from "../../../../graph/web/src/protocol";
export {
  prepareGraph,
  testGraph,
  type GeneratorName,
  type GraphEdge,
  type TagColor,
} from "../../../../graph/web/src/test-graphs";

declare const __GRAPH_WORKER_URL__: string | null;

/** The engine's worker bundle shipped with this build, or null when the build had no module. */
export const graphWorkerUrl: string | null =
  typeof __GRAPH_WORKER_URL__ === "undefined" ? null : __GRAPH_WORKER_URL__;
