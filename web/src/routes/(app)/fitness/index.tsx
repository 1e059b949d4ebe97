export { default } from "../../../fitness/pages/FitnessPage";
