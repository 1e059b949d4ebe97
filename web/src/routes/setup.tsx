import { Setup } from "../onboarding/Setup";

/** /setup: onboarding, outside the application layout. */
export default function SetupPage() {
  return <Setup />;
}
