export { default } from "../../../../fitness/pages/WorkoutPage";
