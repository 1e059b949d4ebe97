export { default } from "../../../goals/pages/GoalFormPage";
