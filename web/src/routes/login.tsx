import { createAsync, useSearchParams } from "@solidjs/router";
import { Match, Show, Switch, createSignal, onCleanup, onMount } from "solid-js";
import { AuthFrame } from "../auth/AuthFrame";
import { iamApi } from "../lib/core/auth/account";
import { isSignedOutValue } from "../lib/core/auth/accountSwitch";
import { rememberReturnTo } from "../lib/core/auth/returnTo";
import { authGuest, completeDesktopSignIn } from "../lib/core/auth/session";
import { displayMessage } from "../lib/core/api/errors";
import { startSignIn } from "../lib/core/api/token";
import { listen } from "../lib/core/desktop";
import { isAppleHomeScreenApp } from "../lib/core/install";
import { isDesktop } from "../lib/core/runtime";
import { readKey, storageKeys } from "../lib/core/storage";
import { deviceTimeZone, localeWeekStart } from "../lib/core/records/dates";
import { EmailAddress, firstIssue } from "../lib/core/records/fields";
import { createForm, Field } from "../ui/form";

const SESSION_ENDED =
  "Your session has ended. Sign in again to pick up where you left off: edits that had not been saved are kept on this device.";

/** The sign-in link pasted into an installed Apple home-screen app, or undefined. */
export function pastedSignInToken(text: string): string | undefined {
  try {
    const url = new URL(text.trim());
    if (url.pathname !== "/iam/verify") return undefined;
    return url.searchParams.get("token") ?? undefined;
  } catch {
    return undefined;
  }
}

function emailFromFragment(): string {
  const hash = location.hash.slice(1);
  if (!hash) return "";
  const email = new URLSearchParams(hash).get("email");
  if (email !== null) history.replaceState(history.state, "", location.pathname + location.search);
  return email ?? "";
}

function WebSignIn(props: { next?: string }) {
  const [sentTo, setSentTo] = createSignal<string>();
  const [countdown, setCountdown] = createSignal(0);
  const [resending, setResending] = createSignal(false);
  const [resendError, setResendError] = createSignal<string>();
  const [pasteError, setPasteError] = createSignal<string>();
  const form = createForm(
    {
      fields: { email: { label: "Email" } },
      validate: (v) => ({ email: firstIssue(EmailAddress, v.email) }),
    },
    { email: emailFromFragment() },
  );
  let timer: ReturnType<typeof setInterval> | undefined;
  const startCountdown = () => {
    setCountdown(60);
    clearInterval(timer);
    timer = setInterval(() => {
      setCountdown((n) => {
        if (n <= 1) clearInterval(timer);
        return Math.max(0, n - 1);
      });
    }, 1000);
  };
  onCleanup(() => clearInterval(timer));

  const send = (email: string) =>
    iamApi.magicLink({
      body: { email, timezone: deviceTimeZone(), weekStartDay: localeWeekStart() },
    });

  const submit = (e: Event) => {
    e.preventDefault();
    void form.submit(async (v) => {
      const email = (v.email as string).trim().toLowerCase();
      await send(email);
      if (props.next) rememberReturnTo(props.next);
      setSentTo(email);
      startCountdown();
    });
  };

  const resend = async () => {
    const email = sentTo();
    if (!email || resending() || countdown() > 0) return;
    setResending(true);
    setResendError(undefined);
    try {
      await send(email);
      startCountdown();
    } catch {
      setResendError("The link could not be sent. Try again in a moment.");
    } finally {
      setResending(false);
    }
  };

  return (
    <Show
      when={sentTo()}
      fallback={
        <form class="stack" onSubmit={submit} noValidate>
          <form.ErrorSummary />
          <Field id={form.fieldId("email")} label="Email" error={form.errors.email}>
            {(attrs) => (
              <input
                {...attrs}
                type="email"
                name="email"
                autocomplete="email"
                autofocus
                required
                value={form.values.email as string}
                onInput={(e) => form.set("email", e.currentTarget.value)}
              />
            )}
          </Field>
          <button type="submit" class="button primary wide" disabled={form.submitting()}>
            {form.submitting() ? "Sending…" : "Email me a sign-in link"}
          </button>
        </form>
      }
    >
      <div class="stack">
        <h2>Check your email</h2>
        <p>
          If an account can be used for {sentTo()}, a sign-in link is on its way. It expires in 15
          minutes and works once.
        </p>
        <Show when={isAppleHomeScreenApp()}>
          <p>
            Don't tap the link: it would open in Safari. Touch and hold it, choose Copy Link, and
            paste it here.
          </p>
          <div class="field">
            <label for="sign-in-link">Sign-in link</label>
            <input
              id="sign-in-link"
              type="url"
              aria-invalid={!!pasteError()}
              onInput={(e) => {
                const text = e.currentTarget.value;
                const token = pastedSignInToken(text);
                if (token) location.replace(`/iam/verify?token=${encodeURIComponent(token)}`);
                else
                  setPasteError(
                    text.trim()
                      ? "That isn't a sign-in link. Copy the whole link from the email."
                      : undefined,
                  );
              }}
            />
            <Show when={pasteError()}>
              <p class="field-error">{pasteError()}</p>
            </Show>
          </div>
        </Show>
        <button
          type="button"
          class="button"
          disabled={countdown() > 0 || resending()}
          onClick={resend}
        >
          {resending()
            ? "Sending…"
            : countdown() > 0
              ? `Send again in ${countdown()} s`
              : "Send the link again"}
        </button>
        <Show when={resendError()}>
          <p class="form-error" role="alert">
            {resendError()}
          </p>
        </Show>
        <button
          type="button"
          class="button link"
          onClick={() => {
            clearInterval(timer);
            setSentTo(undefined);
            form.reset({ email: "" });
          }}
        >
          Use a different email
        </button>
      </div>
    </Show>
  );
}

function DesktopSignIn(props: { next?: string }) {
  const [phase, setPhase] = createSignal<"start" | "waiting" | "signing">("start");
  const [error, setError] = createSignal<string>();
  onMount(() => {
    let off: (() => void) | undefined;
    let gone = false;
    listen("sign-in", (payload) => {
      setPhase("signing");
      completeDesktopSignIn(payload).catch((e) => {
        setError(`Could not sign you in: ${displayMessage(e)}`);
        setPhase("start");
      });
    }).then(
      (unlisten) => (gone ? unlisten() : (off = unlisten)),
      () => {},
    );
    onCleanup(() => {
      gone = true;
      off?.();
    });
  });
  const begin = async () => {
    setError(undefined);
    if (props.next) rememberReturnTo(props.next);
    try {
      await startSignIn();
      setPhase("waiting");
    } catch (e) {
      setError(`Could not sign you in: ${displayMessage(e)}`);
      setPhase("start");
    }
  };
  return (
    <div class="stack">
      <Switch>
        <Match when={phase() === "signing"}>
          <p role="status">Signing you in…</p>
        </Match>
        <Match when={phase() === "waiting"}>
          <p role="status">Finish signing in in your browser, then come back here.</p>
        </Match>
      </Switch>
      <Show when={phase() !== "signing"}>
        <button type="button" class="button primary wide" onClick={begin}>
          {phase() === "waiting" ? "Open the browser again" : "Sign in with your browser"}
        </button>
      </Show>
      <Show when={error()}>
        <p class="form-error" role="alert">
          {error()}
        </p>
      </Show>
    </div>
  );
}

export default function LoginPage() {
  createAsync(() => authGuest());
  const [params] = useSearchParams();
  const next = () => (typeof params.next === "string" ? params.next : undefined);
  const lastAccount = readKey(storageKeys.account);
  const sessionEnded = () =>
    next() !== undefined && lastAccount !== null && !isSignedOutValue(lastAccount);
  const lead = () =>
    sessionEnded()
      ? SESSION_ENDED
      : isDesktop
        ? "Your browser opens to sign you in, then brings you back here."
        : "We email you a link. No password to remember.";
  return (
    <AuthFrame title="Sign in">
      <h1>Sign in</h1>
      <p class="lead">{lead()}</p>
      <Show when={isDesktop} fallback={<WebSignIn next={next()} />}>
        <DesktopSignIn next={next()} />
      </Show>
    </AuthFrame>
  );
}
