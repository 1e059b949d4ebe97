import { useNavigate } from "@solidjs/router";
import { Match, Switch, createSignal, onMount } from "solid-js";
import { AuthFrame } from "../../auth/AuthFrame";
import { ApiRequestError } from "../../lib/core/api/errors";
import { verifySignIn } from "../../lib/core/auth/session";

type State =
  { kind: "verifying" } | { kind: "confirm"; email?: string } | { kind: "failed"; message: string };

/** Takes the first token and removes it from the address bar at once, keeping the rest. */
function takeToken(): string | undefined {
  const url = new URL(location.href);
  const token = url.searchParams.get("token") ?? undefined;
  if (url.searchParams.has("token")) {
    url.searchParams.delete("token");
    history.replaceState(history.state, "", url.pathname + url.search + url.hash);
  }
  return token || undefined;
}

export default function VerifyPage() {
  const navigate = useNavigate();
  const token = takeToken();
  const [state, setState] = createSignal<State>(
    token ? { kind: "verifying" } : { kind: "failed", message: "This link is missing its token." },
  );

  const run = async (confirm: boolean) => {
    if (!token) return;
    setState({ kind: "verifying" });
    try {
      const destination = await verifySignIn(token, confirm);
      navigate(destination, { replace: true });
    } catch (error) {
      if (error instanceof ApiRequestError && error.code === "confirmation_required")
        setState({ kind: "confirm", email: error.email });
      else if (error instanceof ApiRequestError && error.code === "invalid_token")
        setState({ kind: "failed", message: "This link has expired or was already used." });
      else
        setState({
          kind: "failed",
          message:
            error instanceof Error && error.message
              ? error.message
              : "This link is invalid or has expired.",
        });
    }
  };
  onMount(() => void run(false));

  return (
    <AuthFrame title="Sign in">
      <Switch>
        <Match when={state().kind === "verifying"}>
          <h1>Signing you in</h1>
          <p class="lead" role="status">
            Verifying your link…
          </p>
        </Match>
        <Match when={state().kind === "confirm"}>
          <h1>Sign in on this device?</h1>
          <p>
            This link was requested from another browser. Sign in as{" "}
            {(state() as { email?: string }).email ?? "this address"} here?
          </p>
          <p class="muted">
            If you did not ask for this link, close this page: someone may be trying to sign you in
            to their account.
          </p>
          <div class="row">
            <button type="button" class="button primary" onClick={() => void run(true)}>
              Sign in
            </button>
            <a class="button" href="/login">
              Use another email
            </a>
          </div>
        </Match>
        <Match when={state().kind === "failed"}>
          <h1>Could not sign you in</h1>
          <p class="lead">{(state() as { message: string }).message}</p>
          <a class="button primary" href="/login">
            Request a new link
          </a>
        </Match>
      </Switch>
    </AuthFrame>
  );
}
