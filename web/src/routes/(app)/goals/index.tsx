export { default } from "../../../goals/pages/GoalsListPage";
