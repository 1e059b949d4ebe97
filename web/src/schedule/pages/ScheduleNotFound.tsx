import { A } from "@solidjs/router";

/** A schedule that does not exist (or is another account's). */
export function ScheduleNotFound() {
  return (
    <div class="page narrow">
      <h1>Schedule not found</h1>
      <p>This schedule no longer exists.</p>
      <A class="button" href="/schedule/all">
        All schedules
      </A>
    </div>
  );
}
