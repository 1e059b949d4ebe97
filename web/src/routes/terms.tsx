import { LegalPage } from "../ui/LegalPage";

export default function TermsPage() {
  return (
    <LegalPage title="Terms of Service" updated="18 December 2026">
      <p>
        Quorvantis is a personal workspace for notes, flashcards, plans, timers, projects, metrics,
        goals, workouts and food. By using it you agree to these terms.
      </p>
      <h2>Your account</h2>
      <p>
        You sign in with a link sent to your e-mail address. Keep access to that address safe:
        whoever can read it can sign in as you. You may delete your account at any time from the
        account page.
      </p>
      <h2>Your content</h2>
      <p>
        What you write and upload stays yours. We store it only to show it back to you, to search it
        for you and to run the features you use. You can export everything as one archive at any
        time.
      </p>
      <h2>Fair use</h2>
      <p>
        Do not use Quorvantis to break the law, to attack the service or other people, or to store
        material you have no right to keep. We may suspend accounts that do.
      </p>
      <h2>No warranty</h2>
      <p>
        We work to keep the service running and your data safe, but it is provided as it is. Keep
        your own copy of anything you cannot afford to lose.
      </p>
      <h2>Changes</h2>
      <p>
        When these terms change, the date above changes with them. Using the service afterwards
        means you accept the new terms.
      </p>
    </LegalPage>
  );
}
