export { default } from "../../../nutrition/pages/MealsPage";
