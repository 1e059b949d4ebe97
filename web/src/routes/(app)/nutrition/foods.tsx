export { default } from "../../../nutrition/pages/FoodsPage";
