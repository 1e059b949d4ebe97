import { A } from "@solidjs/router";
import { usePreferences } from "../lib/core/prefs/preferences";
import { today } from "../lib/core/records/dates";

/** A record's "not found" view. */
export function NotFound(props: { title: string; text: string; back: string; backLabel: string }) {
  return (
    <div class="page">
      <h1>{props.title}</h1>
      <p>{props.text}</p>
      <A href={props.back}>{props.backLabel}</A>
    </div>
  );
}

/** Today in the account's zone, as "YYYY-MM-DD". */
export function useToday(): () => string {
  const prefs = usePreferences();
  return () => today(prefs().timeZone).toString();
}
