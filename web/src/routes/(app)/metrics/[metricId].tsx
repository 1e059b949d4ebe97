export { default } from "../../../metrics/pages/MetricPage";
