import { createEffect, type JSX } from "solid-js";
import { setStandaloneTitle } from "../lib/core/shell/pageTitle";
import { Logo } from "./Logo";

/** A narrow legal page: logo, links to both texts, the title, the date and the text. */
export function LegalPage(props: { title: string; updated: string; children: JSX.Element }) {
  createEffect(() => setStandaloneTitle(props.title));
  return (
    <div class="legal-page">
      <header class="legal-header">
        <Logo href={__PUBLIC_SITE__} external />
        <nav aria-label="Legal">
          <a href="/terms">Terms</a>
          <a href="/privacy">Privacy</a>
        </nav>
      </header>
      <main id="main" class="legal-text">
        <h1>{props.title}</h1>
        <p class="muted">Last updated {props.updated}</p>
        {props.children}
      </main>
    </div>
  );
}
