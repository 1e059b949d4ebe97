import { AllSchedulesPage } from "../../../schedule/pages/AllSchedulesPage";

/** /schedule/all: every schedule. */
export default function ScheduleAll() {
  return <AllSchedulesPage />;
}
