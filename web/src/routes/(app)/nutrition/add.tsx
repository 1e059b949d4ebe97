export { default } from "../../../nutrition/pages/AddPage";
