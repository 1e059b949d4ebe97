export { default } from "../../../nutrition/pages/TargetsPage";
