export { default } from "../../../metrics/pages/MetricFormPage";
