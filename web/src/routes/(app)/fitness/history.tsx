export { default } from "../../../fitness/pages/HistoryPage";
