export { default } from "../../../nutrition/pages/HistoryPage";
