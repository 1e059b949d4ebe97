export { default } from "../../../goals/pages/GoalPage";
