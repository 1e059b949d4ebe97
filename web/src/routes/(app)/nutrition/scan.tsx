export { default } from "../../../nutrition/pages/ScanPage";
