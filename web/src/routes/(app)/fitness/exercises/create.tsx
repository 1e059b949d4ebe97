export { default } from "../../../../fitness/pages/ExerciseFormPage";
