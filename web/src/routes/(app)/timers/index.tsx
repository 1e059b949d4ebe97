export { default } from "../../../timers/pages/TimersPage";
