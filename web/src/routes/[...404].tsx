import { Logo } from "../ui/Logo";
import { setStandaloneTitle } from "../lib/core/shell/pageTitle";

export default function NotFoundPage() {
  setStandaloneTitle("Page not found");
  return (
    <main class="not-found" id="main">
      <Logo word="(Not so) Quorvantis" />
      <h1>Page not found</h1>
      <p>That page does not exist. Check the address.</p>
      <a class="button primary" href="/">
        Back home
      </a>
    </main>
  );
}
