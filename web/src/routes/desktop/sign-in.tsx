import { createAsync, useSearchParams } from "@solidjs/router";
import { Show, Suspense, createSignal } from "solid-js";
import { AuthFrame } from "../../auth/AuthFrame";
import { iamApi } from "../../lib/core/auth/account";
import { authGuard } from "../../lib/core/auth/session";
import { displayMessage } from "../../lib/core/api/errors";

/** The browser side of the desktop hand-off: a one-time code, passed back through the link scheme. */
export function appLink(code: string, state: string): string {
  const q = new URLSearchParams({ code, state });
  return `quorvantis://auth?${q.toString()}`;
}

export default function DesktopSignInPage() {
  const account = createAsync(() => authGuard());
  const [params] = useSearchParams();
  const challenge = () => (typeof params.challenge === "string" ? params.challenge : "");
  const state = () => (typeof params.state === "string" ? params.state : "");
  const [opened, setOpened] = createSignal(false);
  const [busy, setBusy] = createSignal(false);
  const [error, setError] = createSignal<string>();

  const open = async () => {
    if (busy()) return;
    setBusy(true);
    setError(undefined);
    try {
      const { code } = await iamApi.desktopCodes({ body: { challenge: challenge() } });
      location.href = appLink(code, state());
      setOpened(true);
    } catch (e) {
      setError(displayMessage(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <AuthFrame title="Sign in to the desktop app">
      <Show
        when={challenge() && state()}
        fallback={<p class="lead">Open this page from the desktop app: choose Sign in there.</p>}
      >
        <h1>Sign in to the desktop app</h1>
        <Suspense fallback={<p class="muted">Loading</p>}>
          <p>The Quorvantis app on this computer will be signed in as {account()?.email}.</p>
        </Suspense>
        <p class="muted">Only continue if you just started this from the app.</p>
        <button type="button" class="button primary" disabled={busy()} onClick={open}>
          {opened() ? "Open the app again" : "Open the app"}
        </button>
        <Show when={opened()}>
          <p role="status">You can close this tab once the app has opened.</p>
        </Show>
        <Show when={error()}>
          <p class="form-error" role="alert">
            {error()}
          </p>
        </Show>
      </Show>
    </AuthFrame>
  );
}
