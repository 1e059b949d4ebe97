export { default } from "../../../nutrition/pages/FoodPage";
