export { default } from "../../../metrics/pages/HistoryPage";
