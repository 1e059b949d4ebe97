import { Route, type RoutePreloadFuncArgs } from "@solidjs/router";
import { lazy } from "solid-js";
import {
  authGuard,
  authGuest,
  onboardingState,
  registerSetupPage,
  setGuardTarget,
} from "../lib/core/auth/session";
import { accountOverview } from "../account/data";
import { goalById, goalsPage } from "../goals/data";
import { exerciseFilters, fitnessStats, planById, plansPage, workoutById } from "../fitness/data";
import { registerMetricsCommands } from "../metrics/commands";
import { metricById, metricsPage } from "../metrics/data";
import { canonicalise } from "./canonical";
import AppLayout from "./(app)/layout";

/**
 * The route table. Routes under "(app)" render inside the application layout and need a
 * signed-in account; the others stand alone. Areas add their routes here as they arrive.
 */
const patterns = [
  "/",
  "/account",
  "/account/settings",
  "/account/shortcuts",
  "/account/delete",
  "/notes",
  "/notes/trash",
  "/notes/tags",
  "/notes/graph",
  "/notes/:noteId",
  "/flashcards",
  "/flashcards/create",
  "/flashcards/database",
  "/flashcards/tags",
  "/flashcards/review",
  "/flashcards/:cardId/edit",
  "/files",
  "/files/trash",
  "/files/:folderId",
  "/schedule",
  "/schedule/all",
  "/schedule/create",
  "/schedule/:id/edit",
  "/schedule/:id/move",
  "/diagrams",
  "/diagrams/trash",
  "/diagrams/:diagramId",
  "/diagrams/:diagramId/edit",
  "/metrics",
  "/metrics/create",
  "/metrics/:metricId",
  "/metrics/:metricId/edit",
  "/metrics/:metricId/log",
  "/metrics/:metricId/logs",
  "/metrics/:metricId/logs/:logId/edit",
  "/goals",
  "/goals/create",
  "/goals/:goalId",
  "/goals/:goalId/edit",
  "/fitness",
  "/fitness/exercises",
  "/fitness/exercises/create",
  "/fitness/plans/create",
  "/fitness/plans/:id/edit",
  "/fitness/history",
  "/fitness/workout/:id",
  "/docs",
  "/docs/*path",
  "/setup",
  "/login",
  "/iam/verify",
  "/desktop/sign-in",
  "/terms",
  "/privacy",
];

registerMetricsCommands();
registerSetupPage();

export function canonicalPath(pathname: string): string {
  return canonicalise(patterns, pathname);
}

function guarded({ location, intent }: RoutePreloadFuncArgs) {
  // A preload on link intent is not where the user is going yet.
  if (intent !== "preload") setGuardTarget(location.pathname + location.search);
  void authGuard();
}

export const routes = (
  <>
    <Route path="/" component={AppLayout} preload={guarded}>
      <Route path="/" component={lazy(() => import("./(app)/index"))} />
      <Route
        path="/account"
        component={lazy(() => import("./(app)/account/index"))}
        preload={() => void accountOverview()}
      />
      <Route path="/account/settings" component={lazy(() => import("./(app)/account/settings"))} />
      <Route
        path="/account/shortcuts"
        component={lazy(() => import("./(app)/account/shortcuts"))}
      />
      <Route
        path="/account/delete"
        component={lazy(() => import("./(app)/account/delete"))}
        preload={() => void accountOverview()}
      />
      <Route path="/chats" component={lazy(() => import("./(app)/chats/index"))} />
      <Route path="/chats/trash" component={lazy(() => import("./(app)/chats/trash"))} />
      <Route path="/chats/:chatId" component={lazy(() => import("./(app)/chats/[chatId]"))} />
      <Route path="/notes/graph" component={lazy(() => import("./(app)/notes/graph"))} />
      <Route path="/notes" component={lazy(() => import("./(app)/notes/layout"))}>
        <Route path="/" component={lazy(() => import("./(app)/notes/index"))} />
        <Route path="/trash" component={lazy(() => import("./(app)/notes/trash"))} />
        <Route path="/tags" component={lazy(() => import("./(app)/notes/tags"))} />
        <Route path="/:noteId" component={lazy(() => import("./(app)/notes/[noteId]"))} />
      </Route>
      <Route path="/flashcards" component={lazy(() => import("./(app)/flashcards/index"))} />
      <Route
        path="/flashcards/create"
        component={lazy(() => import("./(app)/flashcards/create"))}
      />
      <Route
        path="/flashcards/database"
        component={lazy(() => import("./(app)/flashcards/database"))}
      />
      <Route path="/flashcards/tags" component={lazy(() => import("./(app)/flashcards/tags"))} />
      <Route
        path="/flashcards/review"
        component={lazy(() => import("./(app)/flashcards/review"))}
      />
      <Route
        path="/flashcards/:cardId/edit"
        component={lazy(() => import("./(app)/flashcards/[cardId]/edit"))}
      />
      <Route path="/files" component={lazy(() => import("./(app)/files/index"))} />
      <Route path="/files/trash" component={lazy(() => import("./(app)/files/trash"))} />
      <Route path="/files/:folderId" component={lazy(() => import("./(app)/files/[folderId]"))} />
      <Route path="/schedule" component={lazy(() => import("./(app)/schedule/index"))} />
      <Route path="/schedule/all" component={lazy(() => import("./(app)/schedule/all"))} />
      <Route path="/schedule/create" component={lazy(() => import("./(app)/schedule/create"))} />
      <Route
        path="/schedule/:id/edit"
        component={lazy(() => import("./(app)/schedule/[id]/edit"))}
      />
      <Route
        path="/schedule/:id/move"
        component={lazy(() => import("./(app)/schedule/[id]/move"))}
      />
      <Route path="/diagrams" component={lazy(() => import("./(app)/diagrams/index"))} />
      <Route path="/diagrams/trash" component={lazy(() => import("./(app)/diagrams/trash"))} />
      <Route
        path="/diagrams/:diagramId"
        component={lazy(() => import("./(app)/diagrams/[diagramId]/index"))}
      />
      <Route
        path="/diagrams/:diagramId/edit"
        component={lazy(() => import("./(app)/diagrams/[diagramId]/edit"))}
      />
      <Route
        path="/metrics"
        component={lazy(() => import("./(app)/metrics/index"))}
        preload={() => void metricsPage(false)}
      />
      <Route path="/metrics/create" component={lazy(() => import("./(app)/metrics/create"))} />
      <Route
        path="/metrics/:metricId"
        component={lazy(() => import("./(app)/metrics/[metricId]"))}
        preload={({ params }) => void metricById(params.metricId!).catch(() => {})}
      />
      <Route
        path="/metrics/:metricId/edit"
        component={lazy(() => import("./(app)/metrics/[metricId].edit"))}
      />
      <Route
        path="/metrics/:metricId/log"
        component={lazy(() => import("./(app)/metrics/[metricId].log"))}
      />
      <Route
        path="/metrics/:metricId/logs"
        component={lazy(() => import("./(app)/metrics/[metricId].logs"))}
      />
      <Route
        path="/metrics/:metricId/logs/:logId/edit"
        component={lazy(() => import("./(app)/metrics/[metricId].logs.[logId].edit"))}
      />
      <Route
        path="/goals"
        component={lazy(() => import("./(app)/goals/index"))}
        preload={() => void goalsPage(false)}
      />
      <Route path="/goals/create" component={lazy(() => import("./(app)/goals/create"))} />
      <Route
        path="/goals/:goalId"
        component={lazy(() => import("./(app)/goals/[goalId]"))}
        preload={({ params }) => void goalById(params.goalId!).catch(() => {})}
      />
      <Route
        path="/goals/:goalId/edit"
        component={lazy(() => import("./(app)/goals/[goalId].edit"))}
      />
      <Route
        path="/fitness"
        component={lazy(() => import("./(app)/fitness/index"))}
        preload={() => {
          void fitnessStats().catch(() => {});
          void plansPage("").catch(() => {});
        }}
      />
      <Route
        path="/fitness/exercises"
        component={lazy(() => import("./(app)/fitness/exercises/index"))}
        preload={() => void exerciseFilters().catch(() => {})}
      />
      <Route
        path="/fitness/exercises/create"
        component={lazy(() => import("./(app)/fitness/exercises/create"))}
      />
      <Route
        path="/fitness/plans/create"
        component={lazy(() => import("./(app)/fitness/plans/create"))}
      />
      <Route
        path="/fitness/plans/:id/edit"
        component={lazy(() => import("./(app)/fitness/plans/[id].edit"))}
        preload={({ params }) => void planById(params.id!).catch(() => {})}
      />
      <Route path="/fitness/history" component={lazy(() => import("./(app)/fitness/history"))} />
      <Route
        path="/fitness/workout/:id"
        component={lazy(() => import("./(app)/fitness/workout/[id]"))}
        preload={({ params }) => void workoutById(params.id!).catch(() => {})}
      />
      <Route path="/docs" component={lazy(() => import("./(app)/docs/layout"))}>
        <Route path="/" component={lazy(() => import("./(app)/docs/index"))} />
        <Route path="/*path" component={lazy(() => import("./(app)/docs/[...path]"))} />
      </Route>
    </Route>
    <Route
      path="/login"
      component={lazy(() => import("./login"))}
      preload={() => void authGuest()}
    />
    <Route path="/iam/verify" component={lazy(() => import("./iam/verify"))} />
    <Route
      path="/desktop/sign-in"
      component={lazy(() => import("./desktop/sign-in"))}
      preload={guarded}
    />
    <Route
      path="/setup"
      component={lazy(() => import("./setup"))}
      preload={(args) => (guarded(args), void onboardingState())}
    />
    <Route path="/terms" component={lazy(() => import("./terms"))} />
    <Route path="/privacy" component={lazy(() => import("./privacy"))} />
    <Route path="*404" component={lazy(() => import("./[...404]"))} />
  </>
);
