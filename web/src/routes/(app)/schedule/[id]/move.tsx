import { MovePage } from "../../../../schedule/pages/MovePage";

/** /schedule/:id/move: one occurrence to another day or time. */
export default function ScheduleMove() {
  return <MovePage />;
}
