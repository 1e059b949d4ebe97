import { CalendarPage } from "../../../schedule/pages/CalendarPage";

/** /schedule: the calendar. */
export default function ScheduleIndex() {
  return <CalendarPage />;
}
