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
  "/docs",
  "/docs/*path",
  "/setup",
  "/login",
  "/iam/verify",
  "/desktop/sign-in",
  "/terms",
  "/privacy",
];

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
