export { default } from "../../../../fitness/pages/PlanFormPage";
