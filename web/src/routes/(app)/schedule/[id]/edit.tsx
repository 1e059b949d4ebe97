import { ScheduleFormPage } from "../../../../schedule/pages/ScheduleFormPage";

/** /schedule/:id/edit, and with ?from= the change from a day on. */
export default function ScheduleEdit() {
  return <ScheduleFormPage />;
}
