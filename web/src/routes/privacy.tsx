import { LegalPage } from "../ui/LegalPage";

export default function PrivacyPage() {
  return (
    <LegalPage title="Privacy Policy" updated="18 December 2026">
      <p>This page says what Quorvantis collects, who processes it, and how it is protected.</p>
      <h2>What we collect</h2>
      <p>
        Your e-mail address and name, the records you create (notes, cards, plans and the rest), the
        files you upload, and your settings. To find faults and keep the app fast, the app sends
        error reports, page views and load timings to our own service; nothing goes to third parties
        for this.
      </p>
      <h2>Who processes it</h2>
      <p>
        Your data is stored on the Quorvantis service. When you chat with the assistant, your
        messages and the records it needs are sent to the assistant provider that the service is
        configured with, only to answer you.
      </p>
      <h2>How it is protected</h2>
      <p>
        Connections are encrypted, sessions end when you sign out, and every record is only ever
        shown to the account that owns it. Deleting your account deletes everything in it.
      </p>
      <h2>On this device</h2>
      <p>
        The app keeps a few preferences and unsaved drafts in your browser's local storage. They are
        removed when you sign out or when another account signs in on the same device.
      </p>
    </LegalPage>
  );
}
