import { ErrorBoundary, createEffect, onCleanup, type JSX } from "solid-js";
import { displayMessage, errorReference, isQuiet } from "../lib/core/api/errors";
import { reportUnlessApiError } from "../lib/core/telemetry";
import { reloadPage } from "../lib/core/auth/leavePage";
import { BrandMark } from "./Logo";

/** What the whole screen shows when the tree fails; it reloads a second after coming online. */
export function RootFailure(props: { error: unknown }) {
  createEffect(() => reportUnlessApiError(props.error));
  let timer: ReturnType<typeof setTimeout> | undefined;
  const online = () => {
    clearTimeout(timer);
    timer = setTimeout(() => void reloadPage(), 1000);
  };
  const offline = () => clearTimeout(timer);
  window.addEventListener("online", online);
  window.addEventListener("offline", offline);
  onCleanup(() => {
    clearTimeout(timer);
    window.removeEventListener("online", online);
    window.removeEventListener("offline", offline);
  });
  return (
    <main class="root-failure">
      <BrandMark size={64} />
      <h1>Quorvantis couldn't load</h1>
      <p>Check your connection and try again. Nothing you saved is affected.</p>
      <button type="button" class="button primary" onClick={() => void reloadPage()}>
        Retry
      </button>
      <p class="muted">Details: {displayMessage(props.error)}</p>
    </main>
  );
}

export function RootErrorBoundary(props: { children: JSX.Element }) {
  return (
    <ErrorBoundary fallback={(error) => <RootFailure error={error} />}>
      {props.children}
    </ErrorBoundary>
  );
}

/** Shown in the main region when a page fails to render. */
export function PageFailure(props: { error: unknown; retry: () => void }) {
  createEffect(() => reportUnlessApiError(props.error));
  const message = () => {
    const e = props.error;
    return e instanceof Error && e.message ? displayMessage(e) : "It failed without saying why.";
  };
  return (
    <div class="page page-failure" role="alert">
      <h1>This page couldn't load.</h1>
      <p>Nothing you saved is affected. {message()}</p>
      {errorReference(props.error) && <p class="muted">Reference: {errorReference(props.error)}</p>}
      <div class="row">
        <button type="button" class="button primary" onClick={() => props.retry()}>
          Retry
        </button>
        <a class="button" href="/">
          Go to the dashboard
        </a>
      </div>
    </div>
  );
}

export function PageErrorBoundary(props: { children: JSX.Element }) {
  return (
    <ErrorBoundary
      fallback={(error, reset) =>
        isQuiet(error) ? null : <PageFailure error={error} retry={reset} />
      }
    >
      {props.children}
    </ErrorBoundary>
  );
}
