import { ScheduleFormPage } from "../../../schedule/pages/ScheduleFormPage";

/** /schedule/create: a new schedule or task. */
export default function ScheduleCreate() {
  return <ScheduleFormPage />;
}
