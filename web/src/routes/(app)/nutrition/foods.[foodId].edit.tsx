export { default } from "../../../nutrition/pages/FoodFormPage";
