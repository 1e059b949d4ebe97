import { Logo } from "../ui/Logo";

export default function NotFoundPage() {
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
