import { createEffect, type JSX } from "solid-js";
import { setStandaloneTitle } from "../lib/core/shell/pageTitle";
import { Logo } from "../ui/Logo";

/** The narrow standalone frame of the sign-in pages. */
export function AuthFrame(props: { title: string; children: JSX.Element }) {
  createEffect(() => setStandaloneTitle(props.title));
  return (
    <div class="auth-page">
      <main class="auth-card" id="main">
        <header>
          <Logo href={__PUBLIC_SITE__} external />
        </header>
        {props.children}
      </main>
      <footer class="auth-footer">
        <a href="/terms">Terms</a>
        <a href="/privacy">Privacy</a>
      </footer>
    </div>
  );
}
