export { default } from "../../../projects/pages/CardPage";
