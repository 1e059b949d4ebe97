export { default } from "../../../nutrition/pages/DayPage";
