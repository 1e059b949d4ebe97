export { default } from "../../../metrics/pages/MetricsListPage";
