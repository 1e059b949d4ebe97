export { default } from "../../../metrics/pages/LogPage";
